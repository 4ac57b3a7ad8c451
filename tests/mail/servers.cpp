/*
 * Runs real mail servers as child processes on loopback for the mail tests: dovecot serving POP3
 * from a Maildir filled with given messages, and aiosmtpd with a handler that saves each received
 * message into a folder. TPop3Server and TSmtpServer share TServerProcess's folder, port and pid.
 * Each makes its folder with MakeFolder, takes a free port, writes its files, then calls Start,
 * which spawns the server and returns once it greets on that port. Stop ends the child, and the
 * destructor also removes the folder unless ZYN_KEEP_TEST_FOLDERS is set. The two Missing
 * functions give a reason to skip the tests, or an empty string when the server can run.
 */
#include "tests/mail/servers.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/vcl/scktcomp.h"
#include "tests/mail/mailtest.h"

extern char** environ;

namespace mailtest {

namespace fs = std::filesystem;

namespace {

constexpr const char* Dovecot = "/usr/sbin/dovecot";
// Debian's interpreter, which has the python3-aiosmtpd package (another python3 on the PATH
// may not).
constexpr const char* Python = "/usr/bin/python3";
// Only checked for readability in SmtpServerMissing, as a sign that the package is present for
// this interpreter.
constexpr const char* AiosmtpdModule = "/usr/lib/python3/dist-packages/aiosmtpd/__init__.py";

// The handler the SMTP server runs: each message's bytes exactly as received after DATA, with
// its envelope beside it. The message file appears only when complete.
constexpr const char* SinkModule = R"(import os
class RawFolder:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
    @classmethod
    def from_cli(cls, parser, *args):
        return cls(args[0])
    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, '%04d' % self.count)
        with open(base + '.env', 'w') as f:
            f.write(envelope.mail_from + '\n' + '\n'.join(envelope.rcpt_tos) + '\n')
        with open(base + '.tmp', 'wb') as f:
            f.write(envelope.original_content)
        os.rename(base + '.tmp', base + '.eml')
        return '250 Message accepted for delivery'
)";

bool Greets(int Port) {
    try {
        TClientSocket Client(nullptr);
        Client.SetClientType(ctBlocking);
        Client.SetAddress("127.0.0.1");
        Client.SetPort(Port);
        // The handler clears the error code, so a refused connection shows up as GetActive() being
        // false.
        Client.SetOnError(
            [](TObject*, TCustomWinSocket*, TErrorEvent, Integer& Code) { Code = 0; });
        Client.Open();
        if (!Client.GetActive()) return false;
        TWinSocketStream Stream(Client.GetSocket(), 2000);
        char Buffer[64];
        return Stream.Read(Buffer, sizeof Buffer) > 0;
    } catch (...) {
        return false;
    }
}

}  // namespace

// The dovecot binary is checked before its pop3 service, so the message names the package that is
// actually missing.
std::string Pop3ServerMissing() {
    if (access(Dovecot, X_OK) != 0)
        return "the POP3 server is not installed (Debian packages dovecot-core and "
               "dovecot-pop3d; ./run-tests installs them)";
    if (access("/usr/lib/dovecot/pop3", X_OK) != 0)
        return "dovecot's POP3 server is not installed (Debian package dovecot-pop3d)";
    return "";
}

std::string SmtpServerMissing() {
    if (access(Python, X_OK) != 0 || access(AiosmtpdModule, R_OK) != 0)
        return "the SMTP server is not installed (Debian package python3-aiosmtpd; "
               "./run-tests installs it)";
    return "";
}

// Stopping first means the server no longer writes into the folder while it is removed; removal
// errors are ignored.
TServerProcess::~TServerProcess() {
    Stop();
    std::error_code Ignored;
    if (!FFolder.empty() && !std::getenv("ZYN_KEEP_TEST_FOLDERS")) fs::remove_all(FFolder, Ignored);
}

void TServerProcess::Stop() {
    // A pid of 0 or less means never started or already reaped, so calling Stop again does
    // nothing.
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    // Bounded: a server that ignores SIGTERM for 5 s is killed.
    for (int I = 0; I < 100; ++I) {
        if (waitpid(FPid, nullptr, WNOHANG) == FPid) {
            FPid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
}

void TServerProcess::MakeFolder(const char* Prefix) {
    // Under /tmp, open to the server's own users (a test's HOME is private to its owner).
    std::string Pattern = (fs::temp_directory_path() / (std::string(Prefix) + "-XXXXXX")).string();
    // mkdtemp fills in the XXXXXX in place, hence Pattern.data(); it creates the folder private to
    // its owner, so chmod opens it to the server's users.
    if (!mkdtemp(Pattern.data())) throw std::runtime_error("cannot create a server folder");
    chmod(Pattern.c_str(), 0755);
    FFolder = Pattern;
}

// The child gets this process's environment with Env appended, and its standard output and error
// appended to LogFile.
void TServerProcess::Start(const std::vector<std::string>& Argv,
                           const std::vector<std::string>& Env, const std::string& LogFile) {
    std::vector<std::string> Environment;
    for (char** E = environ; *E; ++E) Environment.push_back(*E);
    Environment.insert(Environment.end(), Env.begin(), Env.end());
    std::vector<char*> Args, Envp;
    for (const auto& A : Argv) Args.push_back(const_cast<char*>(A.c_str()));
    Args.push_back(nullptr);
    for (const auto& E : Environment) Envp.push_back(const_cast<char*>(E.c_str()));
    Envp.push_back(nullptr);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, LogFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // Dup'ing after the open sends standard error into the same log file.
    posix_spawn_file_actions_adddup2(&Actions, 1, 2);
    const int R = posix_spawn(&FPid, Args[0], &Actions, nullptr, Args.data(), Envp.data());
    posix_spawn_file_actions_destroy(&Actions);
    if (R != 0) throw std::runtime_error("cannot start " + Argv[0]);

    // Up to 150 tries 100 ms apart (about 15 s plus each greeting wait). If the child exits first,
    // the loop ends early; either way the server is stopped and the error carries the log.
    for (int I = 0; I < 150; ++I) {
        if (Greets(FPort)) return;
        if (waitpid(FPid, nullptr, WNOHANG) == FPid) {
            FPid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Stop();
    throw std::runtime_error(Argv[0] + " did not start on port " + std::to_string(FPort) + ":\n" +
                             ReadFile(LogFile));
}

// --- POP3 --------------------------------------------------------------------------------------

TPop3Server::TPop3Server(const std::vector<std::string>& Messages) {
    MakeFolder("zynpop3");
    FPort = FindFreeLoopbackPort();
    // Each message goes into new/ as 1000+I.test, so the file names keep the order of Messages.
    const std::string Maildir = FFolder + "/home/" + User + "/Maildir";
    for (const char* Sub : {"/new", "/cur", "/tmp"}) fs::create_directories(Maildir + Sub);
    for (size_t I = 0; I < Messages.size(); ++I)
        WriteFile(Maildir + "/new/" + std::to_string(1000 + I) + ".test", Messages[I]);
    // The password is stored in plain text, matching scheme=PLAIN in the passdb below.
    WriteFile(FFolder + "/passwd", std::string(User) + ":{PLAIN}" + Password + "\n");

    // Login processes may not run as root: as root the package's own users serve, and the
    // mailbox belongs to its mail user; anyone else runs everything as themselves.
    const bool Root = geteuid() == 0;
    std::string InternalUser, InternalGroup, LoginUser;
    uid_t MailUid = geteuid();
    gid_t MailGid = getegid();
    // Under root the whole home tree is handed to the dovecot user's uid and gid; lchown changes
    // links themselves rather than their targets.
    if (Root) {
        const passwd* Internal = getpwnam("dovecot");
        if (!Internal || !getpwnam("dovenull"))
            throw std::runtime_error("the users dovecot and dovenull are missing");
        InternalUser = InternalGroup = "dovecot";
        LoginUser = "dovenull";
        MailUid = Internal->pw_uid;
        MailGid = Internal->pw_gid;
        for (const auto& Entry : fs::recursive_directory_iterator(FFolder + "/home"))
            lchown(Entry.path().c_str(), MailUid, MailGid);
        chown((FFolder + "/home").c_str(), MailUid, MailGid);
    } else {
        // Not root: internal and login processes run as the current user and group.
        InternalUser = LoginUser = getpwuid(geteuid())->pw_name;
        InternalGroup = getgrgid(getegid())->gr_name;
    }
    const std::string Conf = FFolder + "/dovecot.conf";
    WriteFile(Conf, "base_dir = " + FFolder +
                        "/run\n"
                        "state_dir = " +
                        FFolder +
                        "/state\n"
                        "log_path = " +
                        FFolder +
                        "/dovecot.log\n"
                        "protocols = pop3\n"
                        "listen = 127.0.0.1\n"
                        "ssl = no\n"
                        "disable_plaintext_auth = no\n"
                        "auth_mechanisms = plain\n"
                        "default_internal_user = " +
                        InternalUser +
                        "\n"
                        "default_internal_group = " +
                        InternalGroup +
                        "\n"
                        "default_login_user = " +
                        LoginUser +
                        "\n"
                        "first_valid_uid = 1\n"
                        "passdb {\n  driver = passwd-file\n"
                        "  args = scheme=PLAIN username_format=%u " +
                        FFolder +
                        "/passwd\n}\n"
                        "userdb {\n  driver = static\n"
                        "  args = uid=" +
                        std::to_string(MailUid) + " gid=" + std::to_string(MailGid) +
                        " home=" + FFolder +
                        "/home/%u\n}\n"
                        "mail_location = maildir:~/Maildir\n"
                        "pop3_uidl_format = %08Xu%08Xv\n"
                        "service pop3-login {\n  inet_listener pop3 {\n    address = 127.0.0.1\n"
                        "    port = " +
                        std::to_string(FPort) +
                        "\n  }\n"
                        "  inet_listener pop3s {\n    port = 0\n  }\n  chroot =\n}\n"
                        "service anvil {\n  chroot =\n}\n");
    // -F keeps dovecot in the foreground, so FPid is the server itself and Stop reaches it.
    Start({Dovecot, "-F", "-c", Conf}, {}, FFolder + "/dovecot.out");
}

// Counts every entry in new/ and cur/; a message deleted over POP3 no longer counts.
int TPop3Server::MessagesLeft() const {
    int N = 0;
    const std::string Maildir = FFolder + "/home/" + User + "/Maildir";
    for (const char* Sub : {"/new", "/cur"})
        for ([[maybe_unused]] const auto& E : fs::directory_iterator(Maildir + Sub)) ++N;
    return N;
}

// --- SMTP --------------------------------------------------------------------------------------

TSmtpServer::TSmtpServer() {
    MakeFolder("zynsmtp");
    FPort = FindFreeLoopbackPort();
    fs::create_directories(FFolder + "/mail");
    WriteFile(FFolder + "/zynmailsink.py", SinkModule);
    // PYTHONPATH makes the zynmailsink module written above importable for -c. The mail folder is
    // the argument that from_cli receives as args[0].
    Start({Python, "-m", "aiosmtpd", "-n", "-l", "127.0.0.1:" + std::to_string(FPort), "-c",
           "zynmailsink.RawFolder", FFolder + "/mail"},
          {"PYTHONPATH=" + FFolder}, FFolder + "/aiosmtpd.log");
}

std::vector<std::string> TSmtpServer::Received() const {
    std::vector<std::string> Messages;
    // Reads 0001.eml, 0002.eml and so on until the first missing number. The handler counts from 1
    // and renames a message only when complete, so a message still being written ends the list
    // there.
    for (int N = 1;; ++N) {
        char Name[16];
        std::snprintf(Name, sizeof Name, "/%04d.eml", N);
        const std::string Path = FFolder + "/mail" + Name;
        if (!fs::exists(Path)) return Messages;
        Messages.push_back(ReadFile(Path));
    }
}

// N is numbered from 1 as in Received. The lines are the sender, then one per recipient; empty
// when the file does not exist.
std::vector<std::string> TSmtpServer::Envelope(int N) const {
    char Name[16];
    std::snprintf(Name, sizeof Name, "/%04d.env", N);
    std::ifstream In(FFolder + "/mail" + Name);
    std::vector<std::string> Lines;
    for (std::string L; std::getline(In, L);) Lines.push_back(L);
    return Lines;
}

}  // namespace mailtest
