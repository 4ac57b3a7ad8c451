// The parsing of server replies: SMTP replies (one or several lines in one read) and POP3
// status lines, on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "mail/zyntiemails.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const String Reply(reinterpret_cast<const char*>(Data), Size);
    String Code, Text;
    TZYNSMTPMail::ReplyComplete(Reply);
    const String Counted = TZYNSMTPMail::ParseReply(Reply, Code, Text);
    if (Code.size() > 3 || Text.size() > 64 || Counted.size() > Reply.size()) __builtin_trap();
    TZYNPOPMail::ParseReply(Reply, Code, Text);
    if (Code.size() > 4 || Text.size() > Reply.size()) __builtin_trap();
    return 0;
}
