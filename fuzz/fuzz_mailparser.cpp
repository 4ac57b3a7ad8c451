// Feeds arbitrary bytes to the parser of retrieved messages, as the lines a POP3 server sent:
// headers, multipart bodies, base64 and UU parts. It must build a message or drop it, never
// crash, overflow or hang.
#include <cstddef>
#include <cstdint>

#include "mail/zyntiemails.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TZYNAccountHolder Holder(nullptr);
    TZYNMailAccount* Account = Holder.GetAccounts()->Add();
    TZYNPOPMail Pop(nullptr);
    Pop.SetAccountInfo(&Holder);
    (void)Account;
    TStringList Lines;
    Lines.SetText(String(reinterpret_cast<const char*>(Data), Size));
    // The same text twice: the second copy meets the list of known identifiers.
    Pop.ParseMessage(&Lines, 1);
    Pop.ParseMessage(&Lines, 2);
    for (Integer I = 0; I < Pop.GetMessages()->GetCount(); ++I) {
        TZYNMessage* M = Pop.GetMessages()->GetZYNMessage(I);
        for (Integer A = 0; A < M->GetAttachments()->GetCount(); ++A) {
            const String Name = M->GetAttachments()->GeTZYNAttachment(A)->GetFileName();
            if (Name.find('/') != String::npos || Name == ".." || Name.empty()) __builtin_trap();
        }
    }
    return 0;
}
