// Remembers a text in the registry between runs:
//   remember "some text"    stores it
//   remember                prints what was stored last
#include <cstdio>

#include "system/zyntstoredata.h"

int main(int argc, char** argv) {
    TZYNStoreData Store(nullptr);
    Store.GetDataStore()->GetRegistry()->SetPath("Software/Example/Remember");
    Store.GetDataStore()->SetSection("Last");
    if (argc > 1) {
        Store.WriteStr("Text", argv[1]);
        return 0;
    }
    bool Missing = false;
    Store.SetOnError([&](TObject*) { Missing = true; });
    const String Text = Store.ReadStr("Text", "(nothing yet)");
    std::printf("%s\n", Text.c_str());
    return Missing ? 1 : 0;
}
