// zyndesk mail: what the system's mail client has taken to send.
#include <fstream>
#include <iostream>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/win32/mapi.h"
#include "tools/zyndesk/zyndesk.h"

namespace {

// The value of a header of a stored message (its first line; "" when missing).
std::string Header(const std::string& File, const std::string& Name) {
    // Reads only the header block. A trailing CR is dropped for CRLF files, and the first blank
    // line stops the search, so body lines never match. A file that cannot be opened yields "".
    std::ifstream In(File, std::ios::binary);
    for (std::string Line; std::getline(In, Line);) {
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        if (Line.empty()) break;
        // Case-insensitive, and the colon must follow the name directly. "subject: Hi" gives "Hi"
        // (trimmed), while "Subjects: x" does not match. The first matching header wins.
        if (Line.size() > Name.size() && Line[Name.size()] == ':' &&
            SameText(Line.substr(0, Name.size()), Name))
            return Trim(Line.substr(Name.size() + 1));
    }
    return std::string();
}

int List(const char* Folder, const String& Path) {
    for (const String& File : ZynMapiMessages(Path)) {
        // Fax messages show their X-Fax-Number in the To column.
        const bool Fax = ExtractFileExt(File) == ".fax";
        std::cout << Folder << "\t" << ExtractFileName(File) << "\t"
                  << Header(File, Fax ? "X-Fax-Number" : "To") << "\t" << Header(File, "Subject")
                  << "\n";
    }
    return ExitDone;
}

int Mail(const TZynDeskArgs& Args) {
    // No argument means the outbox.
    const std::string What = Args.empty() ? "outbox" : Args[0];
    if (Args.size() > 1) return ZynDeskUsage("mail", "takes one folder at most");
    if (What == "outbox") return List("outbox", ZynMapiOutbox());
    if (What == "sent") return List("sent", ZynMapiSentFolder());
    if (What == "fax") return List("fax", ZynMapiFaxOutbox());
    // Lists the three folders in a fixed order. The first two results can be ignored because List
    // always returns ExitDone.
    if (What == "all") {
        List("outbox", ZynMapiOutbox());
        List("sent", ZynMapiSentFolder());
        return List("fax", ZynMapiFaxOutbox());
    }
    return ZynDeskUsage("mail", "expected outbox, sent, fax or all");
}

const TZynDeskCommands Commands{
    {"mail", "[outbox | sent | fax | all]", "messages the mail client took to send",
     "  Lists the messages of the system's mail client, oldest first: folder, file, To (or the\n"
     "  fax number) and Subject. outbox: waiting for a transport (no SMTP server is set);\n"
     "  sent: taken by the SMTP server; fax: the fax outbox. The folders are under\n"
     "  <profile>/mail.\n",
     Mail},
};

}  // namespace
