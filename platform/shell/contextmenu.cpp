// The context menus the folders of the namespace hand out: one object for the menu of some
// items and for the menu of a folder's empty space, at versions 1 to 3.
#include <atomic>
#include <cstring>
#include <cwctype>
#include <vector>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/tempfiles.h"
#include "platform/shell/contextmenu_internal.h"
#include "platform/shell/fileoperation.h"
#include "platform/shell/shelldataobject.h"
#include "platform/shell/shellids.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/globalmem.h"
#include "platform/win32/menus.h"
#include "platform/win32/shellapi.h"
#include "platform/win32/winerror.h"

namespace {

// Run switches on this kind. Open hands ShellExecuteEx no verb, so each item starts with its
// default verb. TypeVerb hands over the command's own Verb string.
enum class TKind { Open, TypeVerb, Cut, Copy, Paste, NewFolder, Delete, Rename, Properties };

// One command of the menu; its number is its place in the table, the same for every flag.
struct TCommand {
    TKind Kind;
    // Find matches this string case-insensitively for string verbs, GetCommandString returns it as
    // the verb, and a TypeVerb command passes it to ShellExecuteEx.
    String Verb;
    // This is the menu text. HandleMenuMsg2 compares the character after its first '&' with a
    // typed menu character.
    String Caption;
    // GetCommandString returns this text for the help-text kinds.
    String Help;
    int Group;  // a separator stands between commands of different groups
};

// Build fills the command table once, in the constructor, and it never changes after that. So a
// command's number is its index in FCommands, both in the menu IDs (offset by idCmdFirst) and in
// InvokeCommand.
class TContextMenu final : public TZynRefCounted<IContextMenu3> {
public:
    // Folder and each item ID list are cloned, so the object owns its copies and the destructor
    // frees them. Paths are taken to run parallel to Items. Build reads FPaths[0] for an item
    // menu, so such a menu needs at least one path.
    TContextMenu(LPCITEMIDLIST Folder, const String& FolderPath, UINT Count, LPCITEMIDLIST* Items,
                 std::vector<String> Paths, bool Background)
        : FFolder(ILClone(Folder)), FFolderPath(FolderPath), FPaths(std::move(Paths)),
          FBackground(Background) {
        for (UINT I = 0; I < Count; ++I) FItems.push_back(ILClone(Items[I]));
        Build();
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        // Answer is given only the three context-menu interface IDs.
        return Answer(riid, {&IID_IContextMenu, &IID_IContextMenu2, &IID_IContextMenu3}, ppv);
    }

    HRESULT QueryContextMenu(HMENU hmenu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                             UINT uFlags) override;
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO* pici) override;
    HRESULT GetCommandString(UINT_PTR idCmd, UINT uType, UINT* pReserved, LPSTR pszName,
                             UINT cchMax) override;
    // This forwards to HandleMenuMsg2 and throws away the result value, which version 2 has no way
    // to return.
    HRESULT HandleMenuMsg(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        LRESULT Ignored = 0;
        return HandleMenuMsg2(uMsg, wParam, lParam, &Ignored);
    }
    HRESULT HandleMenuMsg2(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) override;

private:
    // The destructor is private, so the object ends only through Release. It frees the cloned ID
    // lists.
    ~TContextMenu() {
        ILFree(FFolder);
        for (LPITEMIDLIST I : FItems) ILFree(I);
    }
    void Build();
    void Add(TKind Kind, const String& Verb, const String& Caption, const String& Help, int Group) {
        FCommands.push_back({Kind, Verb, Caption, Help, Group});
    }
    bool Shown(size_t Index, UINT Flags) const;
    const TCommand* Find(LPCSTR Verb) const;
    HRESULT Run(const TCommand& C, const CMINVOKECOMMANDINFO& Info);
    HRESULT Execute(const String& Verb, bool TypeVerb, const CMINVOKECOMMANDINFO& Info);
    HRESULT Delete(const CMINVOKECOMMANDINFO& Info);
    HRESULT ToClipboard(DWORD Effect);
    HRESULT Paste(const CMINVOKECOMMANDINFO& Info);
    // The folder that pasting and new folders go into (the item itself or the background's).
    String TargetFolder() const { return FBackground ? FFolderPath : FPaths[0]; }

    // This is the owned clone of the parent folder's ID list, used as the parent of the clipboard
    // data object.
    LPITEMIDLIST FFolder;
    String FFolderPath;
    std::vector<LPITEMIDLIST> FItems;
    // These are file system paths in the same order as FItems. The list is empty for a background
    // menu.
    std::vector<String> FPaths;
    bool FBackground;
    std::vector<TCommand> FCommands;
    // This is the index of the default command. It stays 0 unless the type's default verb is
    // found, or the menu is a background menu, where it is Properties.
    size_t FDefault = 0;
    // HandleMenuMsg2 needs this to turn menu IDs back into table indexes.
    UINT FFirst = 0;  // the first command number of the last QueryContextMenu
};

bool IsFolderPath(const String& Path) {
    return ZynClassOfPath(Path) == "Folder";
}

// Whether the clipboard holds items: shell items or a file list.
bool ClipboardHasItems() {
    // Only the formats offered are checked, not whether they hold any path.
    return IsClipboardFormatAvailable(ZynCFShellIDList()) || IsClipboardFormatAvailable(CF_HDROP);
}

// The paths of the items on the clipboard (shell items first, else a file list) and the
// effect their giver prefers (copy when it says nothing).
bool ClipboardItems(std::vector<String>& Paths, DWORD& Effect) {
    TComPtr<IDataObject> Data;
    if (FAILED(OleGetClipboard(Data.Put())) || !Data) return false;
    TZynCIDAContents Items;
    std::vector<char> Bytes;
    // Shell items are tried first. The file list is read only when they can't be. When neither can
    // be read, Paths stays empty.
    if (ZynReadCIDA(Data.Get(), Items))
        Paths = ZynItemPaths(Items.Parent(), Items.Children());
    else if (ZynDataObjectBytes(Data.Get(), CF_HDROP, Bytes))
        ZynReadDropFiles(Bytes.data(), Bytes.size(), Paths);
    // Bytes is reused for the preferred effect. Fewer than four bytes leaves the copy default.
    Effect = DROPEFFECT_COPY;
    if (ZynDataObjectBytes(Data.Get(), ZynCFPreferredDropEffect(), Bytes) && Bytes.size() >= sizeof(DWORD))
        std::memcpy(&Effect, Bytes.data(), sizeof(DWORD));
    return !Paths.empty();
}

String FolderOf(const String& Path) {
    // Paste compares this folder part of an item's path with the target to detect pasting into the
    // same folder.
    return ExcludeTrailingPathDelimiter(ExtractFilePath(Path));
}

// The order of the Add calls fixes the command numbers and the menu order. For example, one file
// whose type has verbs "open" and "print" (default "open") gives open 0, print 1, cut 2, copy 3,
// delete 4, rename 5, properties 6, with FDefault 0. A background menu gives paste 0, newfolder 1,
// properties 2, with FDefault 2.
void TContextMenu::Build() {
    // Paste and New Folder are offered only for the background, or for exactly one item that is a
    // folder.
    const bool OneFolder = FBackground || (FPaths.size() == 1 && IsFolderPath(FPaths[0]));
    if (!FBackground) {
        // The type's verbs, when all items share one type.
        String Class = ZynClassOfPath(FPaths[0]), DefaultVerb;
        // Class is emptied as soon as any item's class differs, and that empty class is what
        // ZynClassVerbs is asked about.
        for (const String& P : FPaths)
            if (ZynClassOfPath(P) != Class) Class.clear();
        const std::vector<TZynTypeVerb> Verbs = ZynClassVerbs(Class, DefaultVerb);
        // A separate Open is added only when no type verb is named "open" (compared
        // case-insensitively), so the menu never holds two open commands.
        bool OwnOpen = true;
        for (const TZynTypeVerb& V : Verbs) OwnOpen = OwnOpen && !SameText(V.Verb, "open");
        if (OwnOpen) Add(TKind::Open, "open", "&Open", "Opens the selected items.", 0);
        for (const TZynTypeVerb& V : Verbs) {
            // FDefault takes the index this verb is about to get. If DefaultVerb matches no verb,
            // FDefault stays 0.
            if (SameText(V.Verb, DefaultVerb)) FDefault = FCommands.size();
            Add(TKind::TypeVerb, V.Verb, V.Caption,
                "Carries out the '" + V.Verb + "' command on the selected items.", 0);
        }
    }
    if (!FBackground) {
        Add(TKind::Cut, "cut", "Cu&t",
            "Removes the selected items and copies them onto the clipboard.", 1);
        Add(TKind::Copy, "copy", "&Copy", "Copies the selected items onto the clipboard.", 1);
    }
    if (OneFolder) {
        Add(TKind::Paste, "paste", "&Paste", "Inserts the items you have copied or cut.", 1);
        Add(TKind::NewFolder, "newfolder", "New &Folder", "Creates a new, empty folder.", 2);
    }
    if (!FBackground) {
        Add(TKind::Delete, "delete", "&Delete", "Deletes the selected items.", 3);
        Add(TKind::Rename, "rename", "Rena&me", "Renames the selected item.", 3);
    }
    Add(TKind::Properties, "properties", "P&roperties",
        FBackground ? "Displays the properties of this folder."
                    : "Displays the properties of the selected items.", 4);
    // Properties was added last, so its index is size minus one.
    if (FBackground) FDefault = FCommands.size() - 1;
}

bool TContextMenu::Shown(size_t Index, UINT Flags) const {
    const TCommand& C = FCommands[Index];
    // With CMF_DEFAULTONLY the default command is the only one shown, whatever its group.
    if (Flags & CMF_DEFAULTONLY) return Index == FDefault;
    // CMF_VERBSONLY keeps only group 0, that is Open and the type's verbs.
    if ((Flags & CMF_VERBSONLY) && C.Group != 0) return false;
    // Rename needs both the caller's CMF_CANRENAME and exactly one item.
    if (C.Kind == TKind::Rename && (!(Flags & CMF_CANRENAME) || FPaths.size() != 1)) return false;
    return true;
}

HRESULT TContextMenu::QueryContextMenu(HMENU hmenu, UINT indexMenu, UINT idCmdFirst,
                                       UINT idCmdLast, UINT uFlags) {
    if (!IsMenu(hmenu)) return E_INVALIDARG;
    // The high word is reserved for the caller.
    const UINT Flags = uFlags & 0xFFFF;
    // FFirst is stored so HandleMenuMsg2 can map later menu IDs back to commands.
    FFirst = idCmdFirst;
    UINT Position = indexMenu, Used = 0;
    int LastGroup = -1;
    for (size_t I = 0; I < FCommands.size(); ++I) {
        // A hidden command still uses up its number, so menu ID minus idCmdFirst always equals the
        // table index and InvokeCommand needs no mapping. Id < idCmdFirst catches UINT wraparound
        // of idCmdFirst + I.
        const UINT Id = idCmdFirst + static_cast<UINT>(I);
        if (!Shown(I, Flags) || Id > idCmdLast || Id < idCmdFirst) continue;
        // A separator goes only between two shown commands of different groups, never first. For
        // example, Copy (group 1) followed by Delete (group 3), with Paste hidden, gives one
        // separator.
        if (LastGroup >= 0 && FCommands[I].Group != LastGroup)
            InsertMenu(hmenu, Position++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        LastGroup = FCommands[I].Group;
        // Paste is offered greyed while the clipboard holds nothing to paste.
        const UINT State = FCommands[I].Kind == TKind::Paste && !ClipboardHasItems() ? MF_GRAYED : 0;
        InsertMenu(hmenu, Position++, MF_BYPOSITION | MF_STRING | State, Id,
                   FCommands[I].Caption.c_str());
        if (I == FDefault) SetMenuDefaultItem(hmenu, Id, FALSE);
        // Used is the last shown index plus one, so gaps from hidden commands are reserved too.
        // With CMF_DEFAULTONLY and default 6, Used is 7.
        Used = static_cast<UINT>(I) + 1;
    }
    return MAKE_HRESULT_SUCCESS(static_cast<uint16_t>(Used));
}

const TCommand* TContextMenu::Find(LPCSTR Verb) const {
    if (!Verb) return nullptr;
    // A number verb is the table index, relative to idCmdFirst. String verbs take the first
    // case-insensitive match.
    if (IS_INTRESOURCE(Verb)) {
        const size_t Index = reinterpret_cast<uintptr_t>(Verb);
        return Index < FCommands.size() ? &FCommands[Index] : nullptr;
    }
    for (const TCommand& C : FCommands)
        if (SameText(C.Verb, Verb)) return &C;
    return nullptr;
}

HRESULT TContextMenu::InvokeCommand(CMINVOKECOMMANDINFO* pici) {
    // A structure smaller than the known CMINVOKECOMMANDINFO size is rejected before any field
    // past the mask is read.
    if (!pici || pici->cbSize < CMINVOKECOMMANDINFO_SIZE) return E_INVALIDARG;
    const TCommand* C = Find(pici->lpVerb);
    return C ? Run(*C, *pici) : E_INVALIDARG;
}

HRESULT TContextMenu::Run(const TCommand& C, const CMINVOKECOMMANDINFO& Info) {
    const bool NoUI = Info.fMask & CMIC_MASK_FLAG_NO_UI;
    switch (C.Kind) {
    case TKind::Open: return Execute(String(), false, Info);
    case TKind::TypeVerb: return Execute(C.Verb, true, Info);
    case TKind::Delete: return Delete(Info);
    // A cut offers only a move, which Paste treats as a move.
    case TKind::Cut: return ToClipboard(DROPEFFECT_MOVE);
    // The copy effect includes COPY, so Paste copies even though LINK is also set.
    case TKind::Copy: return ToClipboard(DROPEFFECT_COPY | DROPEFFECT_LINK);
    case TKind::Paste: return Paste(Info);
    // Rename works only on exactly one path. Otherwise it fails with E_INVALIDARG.
    case TKind::Rename: return FPaths.size() == 1 ? ZynAskAndRename(Info.hwnd, FPaths[0], NoUI)
                                                 : E_INVALIDARG;
    case TKind::NewFolder: {
        String Made;
        // The new folder's name in Made is not used. Only the result code is returned.
        return ZynNewFolder(TargetFolder(), Made);
    }
    case TKind::Properties:
        // The properties window is UI, so it is refused under CMIC_MASK_FLAG_NO_UI.
        if (NoUI) return E_FAIL;
        // A background menu shows the properties of its own folder.
        return ZynShowProperties(Info.hwnd, FBackground ? std::vector<String>{FFolderPath} : FPaths);
    default: return E_NOTIMPL;
    }
}

// Starts each item with a verb of its type (or its default verb).
HRESULT TContextMenu::Execute(const String& Verb, bool TypeVerb, const CMINVOKECOMMANDINFO& Info) {
    // The loop stops at the first failure. Items started before it stay started.
    for (const String& Path : FPaths) {
        SHELLEXECUTEINFOA E{};
        E.cbSize = SHELLEXECUTEINFOA_SIZE;
        E.hwnd = Info.hwnd;
        E.lpVerb = TypeVerb ? Verb.c_str() : nullptr;
        E.lpFile = Path.c_str();
        E.lpParameters = Info.lpParameters;
        E.lpDirectory = Info.lpDirectory;
        E.nShow = Info.nShow;
        const String Class = ZynClassOfPath(Path);
        if (Class == "Folder") {
            // A folder has no extension to find its type by.
            E.fMask |= SEE_MASK_CLASSNAME;
            // lpClass points into Class, which lives until the end of this loop pass, past the
            // ShellExecuteExA call.
            E.lpClass = Class.c_str();
        }
        if (Info.fMask & CMIC_MASK_FLAG_NO_UI) E.fMask |= SEE_MASK_FLAG_NO_UI;
        if (!ShellExecuteExA(&E)) return HRESULT_FROM_WIN32(static_cast<Integer>(GetLastError()));
    }
    return S_OK;
}

HRESULT TContextMenu::Delete(const CMINVOKECOMMANDINFO& Info) {
    String From;
    // SHFileOperation takes a double-null-terminated list. For example, {"a","b"} becomes
    // "a\0b\0\0".
    for (const String& P : FPaths) From += P + '\0';
    From += '\0';
    SHFILEOPSTRUCTA Op{};
    Op.hwnd = Info.hwnd;
    Op.wFunc = FO_DELETE;
    Op.pFrom = From.c_str();
    // Shift+Delete removes for good; otherwise the items go to the trash.
    Op.fFlags = Info.fMask & CMIC_MASK_SHIFT_DOWN ? 0 : FOF_ALLOWUNDO;
    if (Info.fMask & CMIC_MASK_FLAG_NO_UI) Op.fFlags |= FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    const int Result = SHFileOperationA(&Op);
    // A nonzero result of SHFileOperationA is wrapped as a Win32 error code.
    if (Result) return HRESULT_FROM_WIN32(Result);
    // S_FALSE reports that the user cancelled part of the operation.
    return Op.fAnyOperationsAborted ? S_FALSE : S_OK;
}

// Puts the items on the clipboard as shell items and a file list, with the effect a paste is
// to have (a cut moves, a copy copies).
HRESULT TContextMenu::ToClipboard(DWORD Effect) {
    std::vector<LPCITEMIDLIST> Children(FItems.begin(), FItems.end());
    // The data object gets the parent and the children's ID lists. Release below drops this
    // function's reference, and OleSetClipboard holds its own.
    auto* Data = new TZynShellItemsDataObject(FFolder, Children);
    FORMATETC Format = ZynHGlobalFormat(ZynCFPreferredDropEffect());
    STGMEDIUM Medium;
    Medium.tymed = TYMED_HGLOBAL;
    Medium.hGlobal = ZynGlobalFromBytes(&Effect, sizeof Effect);
    // Passing TRUE hands the memory to the data object on success.
    HRESULT Hr = Medium.hGlobal ? Data->SetData(&Format, &Medium, TRUE) : E_OUTOFMEMORY;
    // A refused medium stays the giver's to free.
    if (FAILED(Hr) && Medium.hGlobal) GlobalFree(Medium.hGlobal);
    // The clipboard is set only once the preferred effect is attached, so a later Paste can read
    // whether it was a cut.
    if (SUCCEEDED(Hr)) Hr = OleSetClipboard(Data);
    Data->Release();
    return Hr;
}

// Copies (or, after a cut, moves) the clipboard's items into the target folder. Items pasted
// into the folder they are in get "Copy of" names rather than replacing themselves.
HRESULT TContextMenu::Paste(const CMINVOKECOMMANDINFO& Info) {
    std::vector<String> Paths;
    DWORD Effect = DROPEFFECT_NONE;
    // The clipboard holds no readable paths.
    if (!ClipboardItems(Paths, Effect)) return E_FAIL;
    const String Target = TargetFolder();
    // A move happens only when MOVE is set without COPY. An effect of MOVE|COPY from another giver
    // is copied.
    const bool Move = (Effect & DROPEFFECT_MOVE) && !(Effect & DROPEFFECT_COPY);
    String From;
    bool SameFolder = false;
    for (const String& P : Paths) {
        From += P + '\0';
        // One item whose folder is the target is enough to turn on renaming on collision for the
        // whole operation.
        SameFolder = SameFolder || ZynSameFile(FolderOf(P), Target);
    }
    From += '\0';
    const String To = Target + '\0' + '\0';
    SHFILEOPSTRUCTA Op{};
    Op.hwnd = Info.hwnd;
    Op.wFunc = Move ? FO_MOVE : FO_COPY;
    Op.pFrom = From.c_str();
    Op.pTo = To.c_str();
    // Outside the same-folder case, the rename-on-collision flag is not set.
    Op.fFlags = SameFolder ? FOF_RENAMEONCOLLISION : 0;
    if (Info.fMask & CMIC_MASK_FLAG_NO_UI) Op.fFlags |= FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    const int Result = SHFileOperationA(&Op);
    if (Result) return HRESULT_FROM_WIN32(Result);
    // Moved items are no longer where the clipboard says: it is emptied.
    if (Move) OleSetClipboard(nullptr);
    return Op.fAnyOperationsAborted ? S_FALSE : S_OK;
}

HRESULT TContextMenu::GetCommandString(UINT_PTR idCmd, UINT uType, UINT*, LPSTR pszName,
                                       UINT cchMax) {
    // A number past the table is simply "not valid" to a validate query, and an error for every
    // other kind.
    if (idCmd >= FCommands.size()) return uType == GCS_VALIDATEA || uType == GCS_VALIDATEW ? S_FALSE
                                                                                            : E_INVALIDARG;
    const TCommand& C = FCommands[idCmd];
    String Text;
    // Masking out GCS_UNICODE maps the wide kinds onto the narrow ones: VERBW 4 becomes 0,
    // HELPTEXTW 5 becomes 1, and VALIDATEW 6 becomes 2.
    switch (uType & ~GCS_UNICODE) {
    // Validation returns before the buffer is checked, so it needs none.
    case GCS_VALIDATEA: return S_OK;
    case GCS_VERBA: Text = C.Verb; break;
    case GCS_HELPTEXTA: Text = C.Help; break;
    default: return E_INVALIDARG;
    }
    if (!pszName || cchMax == 0) return E_INVALIDARG;
    if (uType & GCS_UNICODE) {
        const std::wstring W = ZynWideFromAnsi(Text);
        auto* Out = reinterpret_cast<WCHAR*>(pszName);
        // For the wide kinds cchMax counts WCHARs. The text is cut to cchMax - 1 characters and
        // always terminated, so "properties" with cchMax 5 becomes "prop".
        const size_t N = std::min<size_t>(W.size(), cchMax - 1);
        std::wmemcpy(Out, W.c_str(), N);
        Out[N] = 0;
    } else {
        const size_t N = std::min<size_t>(Text.size(), cchMax - 1);
        std::memcpy(pszName, Text.data(), N);
        pszName[N] = 0;
    }
    return S_OK;
}

// The items are plain text items: nothing to measure or draw. A menu character chooses the
// command whose caption marks it with '&'.
HRESULT TContextMenu::HandleMenuMsg2(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) {
    // A zero result leaves the character unhandled when no caption matches.
    if (plResult) *plResult = 0;
    if (uMsg != WM_MENUCHAR) return S_OK;
    // For WM_MENUCHAR, lParam holds the active menu and the low word of wParam holds the typed
    // character.
    const auto Menu = reinterpret_cast<HMENU>(lParam);
    const wint_t Key = std::towlower(static_cast<wint_t>(LOWORD(wParam)));
    const int Count = GetMenuItemCount(Menu);
    for (int Pos = 0; Pos < Count; ++Pos) {
        const UINT Id = GetMenuItemID(Menu, Pos);
        // IDs outside this object's range belong to other items, so they are skipped. Checking Id
        // >= FFirst first keeps the unsigned subtraction from wrapping.
        if (Id < FFirst || Id - FFirst >= FCommands.size()) continue;
        const String& Caption = FCommands[Id - FFirst].Caption;
        const size_t Amp = Caption.find('&');
        if (Amp + 1 < Caption.size() &&
            std::towlower(static_cast<unsigned char>(Caption[Amp + 1])) == Key) {
            // The first match by menu position wins. MNC_EXECUTE tells the menu to choose and run
            // the item at Pos.
            if (plResult) *plResult = MAKELPARAM(Pos, MNC_EXECUTE);
            return S_OK;
        }
    }
    return S_OK;
}

}  // namespace

HRESULT ZynCreateContextMenu(LPCITEMIDLIST Folder, const String& FolderPath, UINT Count,
                             LPCITEMIDLIST* Items, const std::vector<String>& Paths, REFIID riid,
                             void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The paths must match the items one for one. An empty selection is refused because Build
    // reads FPaths[0].
    if (Count == 0 || !Items || Paths.size() != Count) return E_INVALIDARG;
    auto* Menu = new TContextMenu(Folder, FolderPath, Count, Items, Paths, false);
    // Release balances the reference held by creation, so the object lives on only through *ppv.
    // When QueryInterface fails, the object is released.
    const HRESULT Hr = Menu->QueryInterface(riid, ppv);
    Menu->Release();
    return Hr;
}

HRESULT ZynCreateBackgroundMenu(LPCITEMIDLIST Folder, const String& FolderPath, REFIID riid,
                                void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Paste, New Folder and Properties all need the folder's path, so a folder without a path gets
    // no background menu.
    if (FolderPath.empty()) return E_NOTIMPL;
    auto* Menu = new TContextMenu(Folder, FolderPath, 0, nullptr, {}, true);
    const HRESULT Hr = Menu->QueryInterface(riid, ppv);
    Menu->Release();
    return Hr;
}
