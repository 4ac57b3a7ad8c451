// The system image lists, drawn in code from one set of shapes at both sizes.
#include "platform/shell/sysimagelist.h"

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "platform/win32/bitmapfiles.h"

namespace {

// Packs red into the low byte, then green, then blue, so Rgb(255, 0, 255) becomes 0xFF00FF.
constexpr COLORREF Rgb(int R, int G, int B) {
    return static_cast<COLORREF>(R | (G << 8) | (B << 16));
}

// Pixels of this colour are transparent; no icon uses it.
constexpr COLORREF KeyColor = Rgb(255, 0, 255);
constexpr COLORREF Outline = Rgb(64, 64, 64);
constexpr COLORREF White = Rgb(255, 255, 255);
constexpr COLORREF Paper = Rgb(248, 248, 240);
constexpr COLORREF Yellow = Rgb(240, 196, 64);
constexpr COLORREF DarkYellow = Rgb(200, 150, 40);
constexpr COLORREF Blue = Rgb(40, 90, 200);
constexpr COLORREF Grey = Rgb(176, 176, 176);
constexpr COLORREF DarkGrey = Rgb(112, 112, 112);
constexpr COLORREF Green = Rgb(40, 180, 60);
constexpr COLORREF Red = Rgb(200, 50, 40);
constexpr COLORREF Sky = Rgb(120, 180, 240);

// Draws shapes given on a 32-unit grid at the size of the list.
struct TPainter {
    // The device context the shapes are drawn into, with the list-sized bitmap already selected.
    HDC DC;
    // The side of the list's images in pixels, 16 or 32.
    int Size;

    // Scales a grid coordinate to pixels with integer division: at Size 16, U(31) = 496 / 32 = 15
    // and U(5) = 80 / 32 = 2.
    int U(int V) const { return V * Size / 32; }

    // Selects a fresh pen and brush only for the length of Draw. The old objects are put back
    // before the new ones are deleted, because a GDI object still selected into a DC cannot be
    // deleted.
    template <typename F>
    void With(COLORREF Fill, COLORREF Line, F Draw) const {
        HPEN Pen = CreatePen(PS_SOLID, 1, Line);
        HBRUSH Brush = CreateSolidBrush(Fill);
        HGDIOBJ OldPen = SelectObject(DC, Pen), OldBrush = SelectObject(DC, Brush);
        Draw();
        SelectObject(DC, OldPen);
        SelectObject(DC, OldBrush);
        DeleteObject(Pen);
        DeleteObject(Brush);
    }
    void Box(int L, int T, int R, int B, COLORREF Fill, COLORREF Line = Outline) const {
        With(Fill, Line, [&] { Rectangle(DC, U(L), U(T), U(R), U(B)); });
    }
    void Oval(int L, int T, int R, int B, COLORREF Fill, COLORREF Line = Outline) const {
        With(Fill, Line, [&] { Ellipse(DC, U(L), U(T), U(R), U(B)); });
    }
    // The points are scaled into a local vector first, because Polygon needs a contiguous array in
    // pixels.
    void Shape(std::initializer_list<POINT> Points, COLORREF Fill, COLORREF Line = Outline) const {
        std::vector<POINT> P;
        for (POINT Q : Points) P.push_back({U(Q.x), U(Q.y)});
        With(Fill, Line, [&] { Polygon(DC, P.data(), static_cast<int>(P.size())); });
    }
};

// Paper page with a grey folded corner, and grey text lines at Y = 12, 16, 20 and 24.
void DrawDocument(const TPainter& P) {
    P.Shape({{6, 2}, {20, 2}, {26, 8}, {26, 30}, {6, 30}}, Paper);
    P.Shape({{20, 2}, {20, 8}, {26, 8}}, Grey);
    for (int Y = 12; Y <= 24; Y += 4) P.Box(10, Y, 22, Y + 2, Grey, Grey);
}

void DrawFolder(const TPainter& P) {
    P.Shape({{2, 6}, {12, 6}, {15, 9}, {15, 10}, {2, 10}}, DarkYellow);
    P.Box(2, 9, 30, 27, Yellow);
}

// The back of the folder, then a sheet of paper, then the front flap drawn last so it covers the
// lower part of the sheet.
void DrawFolderOpen(const TPainter& P) {
    P.Shape({{2, 6}, {12, 6}, {15, 9}, {26, 9}, {26, 27}, {2, 27}}, DarkYellow);
    P.Box(6, 11, 24, 22, Paper);
    P.Shape({{2, 27}, {7, 15}, {31, 15}, {26, 27}}, Yellow);
}

void DrawProgram(const TPainter& P) {
    P.Box(2, 5, 30, 27, White);
    P.Box(2, 5, 30, 11, Blue);
    P.Box(25, 6, 29, 10, Red, Red);
}

void DrawDrive(const TPainter& P) {
    P.Box(2, 12, 30, 24, Grey);
    P.Box(4, 18, 20, 20, DarkGrey, DarkGrey);
    P.Box(24, 17, 28, 21, Green, Green);
}

void DrawTrash(const TPainter& P) {
    P.Box(12, 2, 20, 6, Grey);
    P.Box(5, 5, 27, 9, Grey);
    P.Shape({{7, 9}, {25, 9}, {23, 30}, {9, 30}}, Grey);
    for (int X = 12; X <= 20; X += 4) P.Box(X, 12, X + 1, 27, DarkGrey, DarkGrey);
}

void DrawComputer(const TPainter& P) {
    P.Box(3, 3, 29, 22, Grey);
    P.Box(6, 6, 26, 19, Blue, Blue);
    P.Box(13, 22, 19, 26, DarkGrey);
    P.Box(7, 26, 25, 29, Grey);
}

void DrawPrinter(const TPainter& P) {
    P.Box(9, 3, 23, 14, White);
    P.Box(3, 13, 29, 25, Grey);
    P.Box(9, 21, 23, 30, White);
    P.Box(24, 16, 27, 19, Green, Green);
}

// The globe's cross is drawn twice. The inner oval covers the first vertical bar, so the second
// bar puts it back on top.
void DrawNetwork(const TPainter& P) {
    P.Oval(3, 3, 29, 29, Sky, Blue);
    P.Box(3, 15, 29, 17, Blue, Blue);
    P.Box(15, 3, 17, 29, Blue, Blue);
    P.Oval(10, 3, 22, 29, Sky, Blue);
    P.Box(15, 3, 17, 29, Blue, Blue);
}

void DrawControlPanel(const TPainter& P) {
    P.Box(2, 4, 30, 28, Grey);
    for (int X : {8, 16, 24}) P.Box(X - 1, 8, X + 1, 24, DarkGrey, DarkGrey);
    P.Box(5, 10, 11, 14, Red);
    P.Box(13, 18, 19, 22, Green);
    P.Box(21, 12, 27, 16, Blue);
}

// The overlays cover the lower left corner only, so the item below stays recognisable.
void DrawShareOverlay(const TPainter& P) {
    P.Shape({{0, 31}, {0, 24}, {5, 19}, {12, 24}, {12, 31}}, Blue, Blue);
    P.Box(4, 25, 8, 31, White, White);
}

void DrawLinkOverlay(const TPainter& P) {
    P.Box(0, 20, 12, 32, White, Outline);
    P.Shape({{3, 29}, {3, 26}, {6, 23}, {5, 22}, {10, 22}, {10, 27}, {9, 26}, {6, 29}}, Outline);
}

using TDraw = void (*)(const TPainter&);
// One drawing function for each TZynShellIcon in enumerator order. MakeList adds the images in
// this order, so each image's index equals its enumerator.
constexpr TDraw Drawers[ZynIconCount] = {
    DrawDocument,  DrawFolder,  DrawFolderOpen,   DrawProgram,      DrawDrive,       DrawTrash,
    DrawComputer,  DrawPrinter, DrawNetwork,      DrawControlPanel, DrawShareOverlay, DrawLinkOverlay};

// The icons of files added after the shell's own, in the order they were added: a list made
// again takes them all back at the same indexes.
struct TAddedIcons {
    // Path of each added ICO file mapped to its image index, so that asking again for the same
    // path returns the cached index.
    std::map<String, int> Index;
    std::vector<std::vector<Byte>> Files;  // each path's bytes as first read
};

// Builds one list from scratch. Each shell icon is drawn on a KeyColor background, and
// ImageList_AddMasked turns that colour into the mask. The overlays are then registered, and every
// added file is decoded again at this list's size from its stored bytes, in the order it was
// added, so each one gets back its old index.
HIMAGELIST MakeList(int Size, const TAddedIcons& Added) {
    HIMAGELIST List = ImageList_Create(Size, Size, ILC_COLOR32 | ILC_MASK, ZynIconCount, 0);
    if (!List) return nullptr;
    HDC DC = CreateCompatibleDC(nullptr);
    for (TDraw Draw : Drawers) {
        // A fresh bitmap per icon; it is selected out of the DC again before it is added to the
        // list and deleted.
        HBITMAP Bitmap = CreateBitmap(Size, Size, 1, 32, nullptr);
        HGDIOBJ Old = SelectObject(DC, Bitmap);
        HBRUSH Key = CreateSolidBrush(KeyColor);
        RECT All{0, 0, Size, Size};
        FillRect(DC, &All, Key);
        DeleteObject(Key);
        Draw(TPainter{DC, Size});
        SelectObject(DC, Old);
        ImageList_AddMasked(List, Bitmap, KeyColor);
        DeleteObject(Bitmap);
    }
    DeleteDC(DC);
    // Maps overlay numbers 1 and 2 to the share and link images, so
    // INDEXTOOVERLAYMASK(ZYN_OVERLAY_SHARE) draws the share image over an item.
    ImageList_SetOverlayImage(List, ZynIconShareOverlay, ZYN_OVERLAY_SHARE);
    ImageList_SetOverlayImage(List, ZynIconLinkOverlay, ZYN_OVERLAY_LINK);
    for (const std::vector<Byte>& File : Added.Files) {
        String Error;
        HICON Icon = ZynReadICO(File.data(), File.size(), Error, Size);
        ImageList_AddIcon(List, Icon);
        DestroyIcon(Icon);
    }
    return List;
}

// The lock is a function-local static, so it exists before first use whatever the order of static
// initialisation.
std::mutex& ListLock() {
    static std::mutex Lock;
    return Lock;
}
// Lists[0] is the 16x16 list and Lists[1] the 32x32 list, both null until first asked for.
HIMAGELIST Lists[2] = {nullptr, nullptr};
// Allocated once and never freed, so the record stays usable for the rest of the process, even
// while statics are being destroyed.
TAddedIcons& Added() {
    static auto* A = new TAddedIcons;
    return *A;
}

// Under the lock.
HIMAGELIST ListLocked(bool Small) {
    // The list is built again when it is missing or its image count differs from the expected one.
    // With the 12 shell icons and 3 added files, anything other than 15 images causes a rebuild.
    HIMAGELIST& List = Lists[Small ? 0 : 1];
    const int Count = ZynIconCount + static_cast<int>(Added().Files.size());
    if (!List || ImageList_GetImageCount(List) != Count) List = MakeList(Small ? 16 : 32, Added());
    return List;
}

}  // namespace

HIMAGELIST ZynSystemImageList(bool Small) {
    std::lock_guard<std::mutex> Guard(ListLock());
    return ListLocked(Small);
}

// Fast path: a path seen before returns its cached index without touching the file. A failed read
// is not cached, so the next call tries the file again.
int ZynSystemIconOfFile(const String& IcoPath) {
    std::lock_guard<std::mutex> Guard(ListLock());
    TAddedIcons& A = Added();
    const auto Known = A.Index.find(IcoPath);
    if (Known != A.Index.end()) return Known->second;
    std::ifstream In(IcoPath, std::ios::binary);
    // The extra parentheses stop the declaration being parsed as a function. A file that cannot be
    // opened gives an empty byte vector.
    std::vector<Byte> File((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    String Error;
    HICON Small = ZynReadICO(File.data(), File.size(), Error, 16);
    // The large image is decoded only when the small one succeeded, and both are needed before
    // anything is added.
    HICON Large = Small ? ZynReadICO(File.data(), File.size(), Error, 32) : nullptr;
    int Index = -1;
    if (Small && Large) {
        // Both lists as they are now, then the icon after their last image.
        HIMAGELIST S = ListLocked(true), L = ListLocked(false);
        if (S && L && ImageList_AddIcon(S, Small) >= 0 && ImageList_AddIcon(L, Large) >= 0) {
            // The new image goes after the shell icons and the files already added, so with 12
            // shell icons and 2 added files it gets index 14 in both lists.
            Index = ZynIconCount + static_cast<int>(A.Files.size());
            A.Files.push_back(std::move(File));
            A.Index[IcoPath] = Index;
        }
    }
    // The lists hold their own copies, so the icons decoded here are destroyed on every path.
    if (Small) DestroyIcon(Small);
    if (Large) DestroyIcon(Large);
    return Index;
}
