/*
 * Turns drags onto a folder into real copies, moves or symbolic links of the dragged items.
 * DragEnter reads the paths and allowed effects once into FDropped and notes the dragging button.
 * DragOver and Drop ask Choose for a single effect from the keys, the source's effects and the
 * items' own, and DragLeave and Drop clear that state. Drop re-reads the data when it gets any and
 * shows a menu for a right-button drag. It then hands the paths to Transfer, which links each item
 * itself or passes copies and moves to one shell file operation.
 */
#include "platform/shell/folderdroptarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/shell/fileoperation.h"
#include "platform/shell/shelldataobject.h"
#include "platform/shell/shellfolder.h"
#include "platform/win32/menus.h"
#include "platform/win32/shellapi.h"

namespace fs = std::filesystem;

namespace {

// The ids of the drop menu are the effects they choose.
const UINT MenuCancel = 0x100;

// What is dropped: the paths of the items and the effects the items themselves allow.
struct TDropped {
    std::vector<String> Paths;
    DWORD Allowed = DROPEFFECT_NONE;
    DWORD Preferred = DROPEFFECT_NONE;
};

// Binds the items' parent folder (the desktop itself when the parent list is empty) and asks it
// for the copy, move and link attributes of all children at once; any failure or an empty child
// list gives no effect.
DWORD ItemEffects(const TZynCIDAContents& Items) {
    TComPtr<IShellFolder> Desktop, Parent;
    if (FAILED(SHGetDesktopFolder(Desktop.Put()))) return DROPEFFECT_NONE;
    if (Items.Parent()->mkid.cb == 0)
        Parent = Desktop;
    else if (FAILED(Desktop->BindToObject(Items.Parent(), nullptr, IID_IShellFolder, Parent.PutVoid())))
        return DROPEFFECT_NONE;
    std::vector<LPCITEMIDLIST> Children = Items.Children();
    // Attributes is in and out: it asks for these three bits and comes back holding those the
    // items have.
    ULONG Attributes = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK;
    if (Children.empty() ||
        FAILED(Parent->GetAttributesOf(static_cast<UINT>(Children.size()), Children.data(), &Attributes)))
        return DROPEFFECT_NONE;
    // The attribute bits are the effects' bits.
    return Attributes & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
}

TDropped ReadDropped(IDataObject* Data) {
    TDropped D;
    if (!Data) return D;
    TZynCIDAContents Items;
    std::vector<char> Bytes;
    if (ZynReadCIDA(Data, Items)) {
        D.Paths = ZynItemPaths(Items.Parent(), Items.Children());
        // A CIDA in which any item has no file-system path allows nothing, since the transfer
        // works on paths alone.
        D.Allowed = D.Paths.size() == Items.Count() ? ItemEffects(Items) : DROPEFFECT_NONE;
    } else if (ZynDataObjectBytes(Data, CF_HDROP, Bytes) &&
               ZynReadDropFiles(Bytes.data(), Bytes.size(), D.Paths)) {
        // Plain dropped paths carry no attributes, so all three effects are left to the source's
        // own mask.
        D.Allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    }
    // The preferred effect is read whichever format gave the paths; Bytes is reused, and a block
    // shorter than a DWORD leaves Preferred at none.
    if (ZynDataObjectBytes(Data, ZynCFPreferredDropEffect(), Bytes) && Bytes.size() >= sizeof(DWORD))
        std::memcpy(&D.Preferred, Bytes.data(), sizeof(DWORD));
    return D;
}

bool SameFileSystem(const String& A, const String& B) {
    struct stat SA, SB;
    // lstat on the source so a link is judged by where it lies, not by its target; stat on the
    // folder, which is reached through any links. Equal st_dev means one file system.
    return lstat(A.c_str(), &SA) == 0 && stat(B.c_str(), &SB) == 0 && SA.st_dev == SB.st_dev;
}

// Whether Inner is Outer or lies below it.
bool Within(const fs::path& Inner, const fs::path& Outer) {
    // Walks Outer's components and needs Inner to match each in turn: Inner /a/b/c lies within
    // Outer /a/b, Inner /a/bc does not.
    auto I = Inner.begin();
    for (auto O = Outer.begin(); O != Outer.end(); ++O, ++I)
        if (I == Inner.end() || *I != *O) return false;
    return true;
}

class TFolderDropTarget final : public TZynRefCounted<IDropTarget> {
public:
    TFolderDropTarget(const String& Path, HWND Owner) : FPath(Path), FOwner(Owner) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return Answer(riid, {&IID_IDropTarget}, ppv);
    }

    HRESULT DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL, DWORD* pdwEffect) override {
        if (!pdwEffect) return E_INVALIDARG;
        FDropped = ReadDropped(pDataObj);
        // Only the button that started the drag is kept; Drop adds it back, because that button is
        // already released by then.
        FButtons = grfKeyState & (MK_LBUTTON | MK_RBUTTON);
        *pdwEffect = Choose(grfKeyState, *pdwEffect);
        return S_OK;
    }
    HRESULT DragOver(DWORD grfKeyState, POINTL, DWORD* pdwEffect) override {
        if (!pdwEffect) return E_INVALIDARG;
        *pdwEffect = Choose(grfKeyState, *pdwEffect);
        return S_OK;
    }
    HRESULT DragLeave() override {
        // Clearing the data makes a DragOver without a new DragEnter choose no effect, since
        // Choose needs paths.
        FDropped = TDropped();
        FButtons = 0;
        return S_OK;
    }
    HRESULT Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;

private:
    ~TFolderDropTarget() = default;
    DWORD Choose(DWORD Keys, DWORD SourceAllows) const;
    DWORD AskWithMenu(POINTL pt, DWORD Allowed) const;
    // Copies, moves or links the items into the folder; whether all went.
    bool Transfer(DWORD Effect, const std::vector<String>& Sources) const;
    bool Link(const String& Source) const;

    String FPath;
    HWND FOwner;
    TDropped FDropped;
    DWORD FButtons = 0;  // the buttons down when the drag came in: the one that drags
};

// Intersects the source's and the items' effects and refuses a drop into a dragged folder or below
// it, or where every item already sits. It then picks the wanted effect and falls back to copy,
// move, link in that order.
DWORD TFolderDropTarget::Choose(DWORD Keys, DWORD SourceAllows) const {
    DWORD Allowed = SourceAllows & FDropped.Allowed;
    if (FDropped.Paths.empty()) return DROPEFFECT_NONE;
    bool AllHere = true;
    for (const String& P : FDropped.Paths) {
        const fs::path Source = fs::path(P).lexically_normal();
        // The target inside a source: dragging /a/b onto /a/b/c would put a folder into itself.
        if (Within(fs::path(FPath).lexically_normal(), Source)) return DROPEFFECT_NONE;
        AllHere = AllHere && Source.parent_path() == fs::path(FPath).lexically_normal();
    }
    // Every name is taken by the item itself there.
    if (AllHere) return DROPEFFECT_NONE;
    DWORD Wanted;
    // Keys win over the data's preferred effect; only the first path decides between move and copy
    // for all items.
    if ((Keys & MK_CONTROL) && (Keys & MK_SHIFT))
        Wanted = DROPEFFECT_LINK;
    else if (Keys & MK_ALT)
        Wanted = DROPEFFECT_LINK;
    else if (Keys & MK_CONTROL)
        Wanted = DROPEFFECT_COPY;
    else if (Keys & MK_SHIFT)
        Wanted = DROPEFFECT_MOVE;
    else if (FDropped.Preferred & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK))
        Wanted = FDropped.Preferred;
    else
        Wanted = SameFileSystem(FDropped.Paths[0], FPath) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    for (DWORD E : {Wanted, DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK}) {
        const DWORD Left = E & Allowed;
        // A wanted mask may hold several bits, as a preferred copy|move does: 3 & (~3 + 1) is 1,
        // so copy.
        if (Left) return Left & (~Left + 1);  // one effect: the lowest bit left
    }
    return DROPEFFECT_NONE;
}

DWORD TFolderDropTarget::AskWithMenu(POINTL pt, DWORD Allowed) const {
    HMENU Menu = CreatePopupMenu();
    const auto Item = [&](DWORD Effect, const char* Text) {
        // Each item's id is its effect bit, so a chosen id maps straight back to an effect;
        // effects not offered are grayed.
        AppendMenu(Menu, MF_STRING | ((Allowed & Effect) ? 0 : MF_GRAYED), Effect, Text);
    };
    Item(DROPEFFECT_MOVE, "&Move Here");
    Item(DROPEFFECT_COPY, "&Copy Here");
    Item(DROPEFFECT_LINK, "Create &Link Here");
    AppendMenu(Menu, MF_SEPARATOR, 0, nullptr);
    // Cancel's id 0x100 is no effect bit, so it cannot be taken for a chosen effect.
    AppendMenu(Menu, MF_STRING, MenuCancel, "Cancel");
    const auto Chosen = static_cast<UINT>(TrackPopupMenu(
        Menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, FOwner, nullptr));
    DestroyMenu(Menu);
    // With TPM_RETURNCMD a dismissed menu returns 0, which masks to no effect; masking also drops
    // any id outside Allowed.
    return Chosen == MenuCancel ? DROPEFFECT_NONE : (Chosen & Allowed);
}

HRESULT TFolderDropTarget::Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) {
    if (!pdwEffect) return E_INVALIDARG;
    // A null data object keeps what DragEnter read.
    if (pDataObj) FDropped = ReadDropped(pDataObj);
    // The button is up by now: a drag that came in with the right one asks what to do.
    grfKeyState |= FButtons;
    FButtons = 0;
    const DWORD SourceAllows = *pdwEffect;
    DWORD Effect = Choose(grfKeyState, SourceAllows);
    if (Effect != DROPEFFECT_NONE && (grfKeyState & MK_RBUTTON)) {
        // Every effect the items and the source allow is offered, not only the default one.
        const DWORD Offered = Choose(0, SourceAllows) | Choose(MK_CONTROL, SourceAllows) |
                              Choose(MK_SHIFT, SourceAllows) | Choose(MK_ALT, SourceAllows);
        // Items allowing copy and move on one file system: no keys gives move, Ctrl copy, Shift
        // move, and Alt falls back to copy, so the menu offers move and copy and grays link.
        Effect = AskWithMenu(pt, Offered);
    }
    // The state is cleared whether or not Transfer ran, so a later drop cannot reuse these paths.
    const bool Done = Effect != DROPEFFECT_NONE && Transfer(Effect, FDropped.Paths);
    FDropped = TDropped();
    *pdwEffect = Done ? Effect : DROPEFFECT_NONE;
    return S_OK;
}

bool TFolderDropTarget::Transfer(DWORD Effect, const std::vector<String>& Sources) const {
    if (Effect == DROPEFFECT_LINK) {
        bool All = true;
        // Link is called before the &&, so every item is tried even after one fails.
        for (const String& Source : Sources) All = Link(Source) && All;
        return All;
    }
    // Copies and moves go through the file operation, with its questions and progress.
    String From;
    // pFrom is a list of zero-terminated paths ended by one more zero, built in a String that
    // keeps the embedded zeros.
    for (const String& Source : Sources) From += Source + '\0';
    From += '\0';
    // pTo is the single folder path with the same double-zero ending.
    const String To = FPath + '\0' + '\0';
    SHFILEOPSTRUCTA Op{};
    Op.hwnd = FOwner;
    Op.wFunc = Effect == DROPEFFECT_MOVE ? FO_MOVE : FO_COPY;
    Op.pFrom = From.c_str();
    Op.pTo = To.c_str();
    // The transfer counts as done only when the operation returns 0 and nothing was aborted.
    return SHFileOperationA(&Op) == 0 && !Op.fAnyOperationsAborted;
}

bool TFolderDropTarget::Link(const String& Source) const {
    const fs::path From(Source);
    const fs::path To = fs::path(FPath) / From.filename();
    std::error_code E;
    // symlink_status does not follow links, so a dangling link also takes the name; a lookup
    // failing for any other reason gives a type other than not_found and refuses as well.
    if (fs::symlink_status(To, E).type() != fs::file_type::not_found) return false;
    fs::create_symlink(From, To, E);
    if (E) return false;
    // Tells the shell that a new item exists at To, so views of the folder can show it.
    SHChangeNotify(SHCNE_CREATE, SHCNF_PATHA, To.string().c_str(), nullptr);
    return true;
}

}  // namespace

IDropTarget* ZynCreateFolderDropTarget(const String& Path, HWND Owner) {
    return new TFolderDropTarget(Path, Owner);
}
