// Real mail servers from Debian's packages, started for a test on a free loopback port with a
// configuration of their own in a temporary folder, and stopped when the object goes:
//   TPop3Server — dovecot's POP3 server over a maildir with one user;
//   TSmtpServer — the aiosmtpd SMTP server, writing each message as it received it to a folder.
#pragma once

#include <string>
#include <vector>

namespace mailtest {

// Why the server cannot run here (its package is missing), or "" when it can.
std::string Pop3ServerMissing();
std::string SmtpServerMissing();

class TServerProcess {
public:
    TServerProcess() = default;
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;
    ~TServerProcess();
    int Port() const { return FPort; }
    const std::string& Folder() const { return FFolder; }
    // Stops the server (and its children).
    void Stop();

protected:
    // Starts Argv with the given environment additions and waits (at most 15 s) until the port
    // greets; throws std::runtime_error with the server's log when it does not.
    void Start(const std::vector<std::string>& Argv, const std::vector<std::string>& Env,
               const std::string& LogFile);
    void MakeFolder(const char* Prefix);

    int FPort = 0;
    int FPid = -1;
    std::string FFolder;
};

class TPop3Server : public TServerProcess {
public:
    static constexpr const char* User = "ann";
    static constexpr const char* Password = "s3cret";

    // Fills the user's maildir with Messages (each the text of one message) and starts the
    // server.
    explicit TPop3Server(const std::vector<std::string>& Messages);
    // The number of messages the maildir still holds.
    int MessagesLeft() const;
};

class TSmtpServer : public TServerProcess {
public:
    TSmtpServer();
    // The messages received so far, in order: the bytes as the server took them after DATA.
    std::vector<std::string> Received() const;
    // The envelope of message N (from 1): the sender, then each recipient.
    std::vector<std::string> Envelope(int N) const;
};

}  // namespace mailtest
