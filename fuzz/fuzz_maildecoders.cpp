// The base64 and UU decoders of the mail session and of the file coder, on arbitrary text (the
// file decoders' vector code against their scalar code), and every family's encoding of
// arbitrary bytes decoded back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "mail/zynlinecoding.h"
#include "mail/zynmailuue.h"
#include "mail/zyntiemails.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const String Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    switch (Data[0] % 4) {
        case 0: {
            TZYNPOPMail Pop(nullptr);
            TZYNMessage* M = Pop.GetMessages()->Add();
            TZYNAttachment* A = M->GetAttachments()->Add("x");
            A->GetEncoded()->SetText(Text);
            if (Data[0] & 0x80)
                Pop.UUDecode(A);
            else
                Pop.Base64Decode(A);
            // Four base64 characters carry at most three bytes; a UU line at most 45.
            const Int64 Bound = (Data[0] & 0x80) ? 45LL * A->GetEncoded()->GetCount()
                                                 : static_cast<Int64>(Text.size());
            if (A->GetData()->GetSize() > Bound) __builtin_trap();
            break;
        }
        case 3: {
            const std::pair<TAlgorithm, TAlgorithm> Pairs[] = {
                {uuencode, uudecode}, {xxencode, xxdecode}, {base64encode, base64decode}};
            const auto [Encoder, Decoder] = Pairs[Data[0] / 4 % 3];
            const TUnixCRLF Break = Data[0] & 0x80 ? CRLF : LF;
            const String Coded = ZYNTransformBytes(Text, "in", Encoder, true, Break, nullptr);
            if (ZYNTransformBytes(Coded, "in", Decoder, true, Break, nullptr) != Text)
                __builtin_trap();
            break;
        }
        default: {
            const TAlgorithm Decoders[] = {uudecode, xxdecode, base64decode};
            auto Decode = [&]() -> String {
                try {
                    const String Out = ZYNTransformBytes(Text, "dir/in", Decoders[Data[0] / 3 % 3],
                                                         true, CRLF, nullptr);
                    if (Out.size() > Text.size()) __builtin_trap();
                    return Out;
                } catch (const EUUCode&) {
                    return "(no output file name)";
                }
            };
            // The vector code and the scalar code give the same bytes.
            const String Vector = Decode();
            const auto Before = zyncoding::CapVectorLevel(zyncoding::TVectorLevel::Scalar);
            const String Scalar = Decode();
            zyncoding::CapVectorLevel(Before);
            if (Vector != Scalar) __builtin_trap();
        }
    }
    return 0;
}
