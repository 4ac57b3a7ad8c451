// A scripted server on loopback for the failures a real server will not produce on demand: it
// accepts one connection and runs a script against it on its own thread.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/vcl/scktcomp.h"

namespace mailtest {

class TScriptedServer {
public:
    class TPeer {
    public:
        explicit TPeer(TCustomWinSocket* Socket, TScriptedServer* Owner)
            : FSocket(Socket), FOwner(Owner) {}
        void Send(const std::string& Bytes) { FSocket->SendText(Bytes); }
        // The next line without its CR LF; "" when the client closed or 5 s passed.
        std::string ReadLine() {
            for (int Polls = 0; Polls < 500; ++Polls) {
                const size_t End = FPending.find("\r\n");
                if (End != std::string::npos) {
                    std::string Line = FPending.substr(0, End);
                    FPending.erase(0, End + 2);
                    FOwner->Record(Line);
                    return Line;
                }
                char Buffer[512];
                TWinSocketStream Stream(FSocket, 10);
                const Integer N = Stream.Read(Buffer, sizeof Buffer);
                if (N == 0 && !FSocket->GetConnected()) return "";
                if (N > 0) FPending.append(Buffer, static_cast<size_t>(N));
            }
            return "";
        }
        void Pause(int Ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }

    private:
        TCustomWinSocket* FSocket;
        TScriptedServer* FOwner;
        std::string FPending;
    };

    explicit TScriptedServer(std::function<void(TPeer&)> Script)
        : FThread([this, Script = std::move(Script)] {
              auto Socket = FListener.Accept(10000);
              if (!Socket) return;
              TPeer Peer(Socket.get(), this);
              Script(Peer);
              // Hold the connection until the client is done with it (bounded).
              for (int I = 0; I < 100 && !FStop; ++I)
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }) {}
    ~TScriptedServer() {
        FStop = true;
        FThread.join();
    }
    int Port() const { return FListener.GetPort(); }
    // The lines the client sent so far, in order. The script may still be reading while the
    // test looks, so the list is guarded.
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> Guard(FLinesLock);
        return FLines;
    }

private:
    void Record(const std::string& Line) {
        std::lock_guard<std::mutex> Guard(FLinesLock);
        FLines.push_back(Line);
    }

    mutable std::mutex FLinesLock;
    std::vector<std::string> FLines;
    TLoopbackListener FListener;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

}  // namespace mailtest
