/*
 * Drives the class library's client socket against a loopback listener on the same machine. The
 * client opens a blocking connection, the listener accepts the server end, and a TWinSocketStream
 * built on the client's socket reads and writes. TEvents records connect and disconnect as
 * strings, so the order of the client's events can be checked. Further cases cover a read timeout,
 * a refused connection reported through OnError, and a stream on a client that is not blocking.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/vcl/scktcomp.h"

namespace {

// Turns events into strings, such as "connect component 1" when Sender is set and the remote port
// is nonzero, to compare as one list.
struct TEvents {
    std::vector<String> Seen;
    void Bind(TClientSocket& Client) {
        Client.SetOnConnect([this](TObject* Sender, TCustomWinSocket* S) {
            Seen.push_back("connect " + String(Sender ? "component" : "-") + " " +
                           std::to_string(S->GetRemotePort() != 0));
        });
        Client.SetOnDisconnect(
            [this](TObject*, TCustomWinSocket*) { Seen.push_back("disconnect"); });
    }
};

// Reads until Want bytes arrive or a read returns 0 or less, so it may return fewer than Want.
// Reads take up to 64 bytes, so it may also return more.
String ReadAll(TWinSocketStream& Stream, size_t Want) {
    String Got;
    char Buffer[64];
    while (Got.size() < Want) {
        Integer N = Stream.Read(Buffer, sizeof Buffer);
        if (N <= 0) break;
        Got.append(Buffer, static_cast<size_t>(N));
    }
    return Got;
}

}  // namespace

TEST(ClientSocketTest, TalksBothWaysOverIPv4AndIPv6) {
    for (bool IPv6 : {false, true}) {
        // A new listener and client for each address family, so the two passes share nothing.
        TLoopbackListener Listener(IPv6);
        TClientSocket Client(nullptr);
        TEvents Events;
        Events.Bind(Client);
        Client.SetClientType(ctBlocking);
        Client.SetHost(IPv6 ? "::1" : "localhost");
        Client.SetPort(Listener.GetPort());
        Client.Open();
        ASSERT_TRUE(Client.GetActive());
        EXPECT_FALSE(Client.GetSocket()->GetLocalHost().empty());
        EXPECT_EQ(Client.GetSocket()->GetRemotePort(), Listener.GetPort());
        auto Server = Listener.Accept(2000);
        ASSERT_TRUE(Server);

        // 2000 ms is the stream's time limit for reads and waits.
        TWinSocketStream Stream(Client.GetSocket(), 2000);
        EXPECT_EQ(Stream.Write("HELO me\r\n", 9), 9);
        // The zero fill ends the 9 received bytes as a C string for EXPECT_STREQ.
        char Buffer[16] = {};
        ASSERT_TRUE(Server->SendText("250 ok\r\n"));
        EXPECT_EQ(ReadAll(Stream, 8), "250 ok\r\n");
        EXPECT_EQ(Server->ReceiveBuf(Buffer, sizeof Buffer), 9);
        EXPECT_STREQ(Buffer, "HELO me\r\n");

        // The server hangs up: the read ends and the client closes too.
        Server->Close();
        // The hang-up counts as data: the wait succeeds, the read returns 0, the client turns
        // inactive and its OnDisconnect runs, after exactly one connect.
        EXPECT_TRUE(Stream.WaitForData(2000));
        EXPECT_EQ(Stream.Read(Buffer, sizeof Buffer), 0);
        EXPECT_FALSE(Client.GetActive());
        const std::vector<String> Expected = {"connect component 1", "disconnect"};
        EXPECT_EQ(Events.Seen, Expected);
    }
}

TEST(ClientSocketTest, SilentServerTimesOutWithoutClosing) {
    TLoopbackListener Listener;
    TClientSocket Client(nullptr);
    Client.SetClientType(ctBlocking);
    Client.SetAddress("127.0.0.1");
    Client.SetPort(Listener.GetPort());
    Client.Open();
    auto Server = Listener.Accept(2000);
    TWinSocketStream Stream(Client.GetSocket(), 100);
    const auto Start = std::chrono::steady_clock::now();
    // The 150 ms wait fails, and the read waits about 100 ms more, so at least about 250 ms must
    // pass; 240 leaves slack. A timeout does not close the client, and its port cannot change
    // while it is active.
    EXPECT_FALSE(Stream.WaitForData(150));
    char Buffer[4];
    EXPECT_EQ(Stream.Read(Buffer, sizeof Buffer), 0);
    const auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - Start)
                        .count();
    EXPECT_GE(Ms, 240);
    EXPECT_LT(Ms, 2000);
    EXPECT_TRUE(Client.GetActive());
    EXPECT_THROW(Client.SetPort(1), ESocketError);  // not while active
}

TEST(ClientSocketTest, RefusedConnectionGoesToOnErrorFirst) {
    const Integer Port = FindFreeLoopbackPort();  // nobody listens there now
    // First the error propagates as an ESocketError whose text carries the message, code and API.
    // Then the handler sets Code to 0, and Open returns quietly. In both runs OnError runs exactly
    // once with eeConnect and WSAECONNREFUSED, and the client stays inactive.
    for (bool Clear : {false, true}) {
        TClientSocket Client(nullptr);
        Client.SetClientType(ctBlocking);
        Client.SetHost("127.0.0.1");
        Client.SetPort(Port);
        std::vector<std::pair<TErrorEvent, Integer>> Errors;
        Client.SetOnError([&](TObject*, TCustomWinSocket*, TErrorEvent E, Integer& Code) {
            Errors.emplace_back(E, Code);
            if (Clear) Code = 0;
        });
        if (Clear) {
            EXPECT_NO_THROW(Client.Open());
        } else {
            try {
                Client.Open();
                ADD_FAILURE() << "no error";
            } catch (const ESocketError& E) {
                EXPECT_STREQ(E.what(),
                             "Socket error: Connection refused (10061), on API 'connect'");
            }
        }
        EXPECT_FALSE(Client.GetActive());
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0].first, eeConnect);
        EXPECT_EQ(Errors[0].second, WSAECONNREFUSED);
    }
}

TEST(ClientSocketTest, StreamNeedsABlockingClient) {
    TClientSocket Client(nullptr);
    // A client left in its default type is refused by the stream's constructor.
    EXPECT_THROW(TWinSocketStream(Client.GetSocket(), 100), ESocketError);
}
