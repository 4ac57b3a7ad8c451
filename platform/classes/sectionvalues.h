// ReadSectionValues as both INI classes (the file and the registry one) build it from their
// ReadSection and ReadString.
#pragma once

#include "platform/classes/stringlist.h"

// Replaces the lines of Strings with "Name=Value" for every entry of the section.
template <class TIni>
void ReadSectionValuesOf(TIni& Ini, const String& Section, TStrings* Strings) {
    TStringList Names;
    Ini.ReadSection(Section, &Names);
    Strings->BeginUpdate();
    try {
        Strings->Clear();
        for (Integer I = 0; I < Names.GetCount(); ++I)
            Strings->Add(Names.Get(I) + "=" + Ini.ReadString(Section, Names.Get(I), ""));
    } catch (...) {
        Strings->EndUpdate();
        throw;
    }
    Strings->EndUpdate();
}
