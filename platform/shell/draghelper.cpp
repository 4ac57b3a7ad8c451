/*
 * One reference-counted object serves both drag-image helper interfaces, built on the image list's
 * single drag image. A drag source starts the image with InitializeFromBitmap; a drop target then
 * locks it to its window with DragEnter, moves it with DragOver, and releases the window with
 * DragLeave or Drop. The class is registered during static initialization, and CreateHelper hands
 * out the interface asked for.
 */
#include "platform/shell/draghelper.h"

#include <atomic>

#include "platform/win32/imagelist.h"

namespace {

class TDragDropHelper final : public IDropTargetHelper, public IDragSourceHelper {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // IUnknown answers with the IDropTargetHelper base, so every IUnknown query returns the
        // same pointer.
        if (riid == IID_IUnknown || riid == IID_IDropTargetHelper)
            *ppv = static_cast<IDropTargetHelper*>(this);
        else if (riid == IID_IDragSourceHelper)
            *ppv = static_cast<IDragSourceHelper*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++FRefs; }
    ULONG Release() override {
        const ULONG N = --FRefs;
        // The destructor is private, so Release is the only way the object is freed.
        if (N == 0) delete this;
        return N;
    }

    HRESULT InitializeFromBitmap(SHDRAGIMAGE* pshdi, IDataObject*) override {
        if (!pshdi || !pshdi->hbmpDragImage || pshdi->sizeDragImage.cx <= 0 ||
            pshdi->sizeDragImage.cy <= 0)
            return E_INVALIDARG;
        HIMAGELIST List = ImageList_Create(pshdi->sizeDragImage.cx, pshdi->sizeDragImage.cy,
                                           ILC_MASK | ILC_COLOR32, 1, 0);
        // The image list and the drag image keep their own copies, so the caller keeps its bitmap
        // and the temporary list is destroyed on every path.
        const bool Done = List && ImageList_AddMasked(List, pshdi->hbmpDragImage, pshdi->crColorKey) >= 0 &&
                          ImageList_BeginDrag(List, 0, pshdi->ptOffset.x, pshdi->ptOffset.y);
        if (List) ImageList_Destroy(List);
        return Done ? S_OK : E_FAIL;
    }
    HRESULT InitializeFromWindow(HWND, POINT*, IDataObject*) override { return E_NOTIMPL; }

    HRESULT DragEnter(HWND hwndTarget, IDataObject*, POINT* ppt, DWORD) override {
        if (!ppt) return E_INVALIDARG;
        FWindow = hwndTarget;
        const POINT P = InWindow(*ppt);
        return ImageList_DragEnter(hwndTarget, P.x, P.y) ? S_OK : E_FAIL;
    }
    HRESULT DragLeave() override {
        ImageList_DragLeave(FWindow);
        FWindow = nullptr;
        return S_OK;
    }
    HRESULT DragOver(POINT* ppt, DWORD) override {
        if (!ppt) return E_INVALIDARG;
        const POINT P = InWindow(*ppt);
        return ImageList_DragMove(P.x, P.y) ? S_OK : E_FAIL;
    }
    HRESULT Drop(IDataObject*, POINT*, DWORD) override { return DragLeave(); }
    HRESULT Show(BOOL fShow) override { return ImageList_DragShowNolock(fShow) ? S_OK : E_FAIL; }

private:
    ~TDragDropHelper() = default;
    // Window coordinates of the locked window (the desktop's are the screen's).
    POINT InWindow(POINT Screen) const {
        RECT R{0, 0, 0, 0};
        if (FWindow) GetWindowRect(FWindow, &R);
        // For a window at (100, 50), the screen point (130, 70) becomes (30, 20); with no window
        // locked, the point is left unchanged.
        return POINT{Screen.x - R.left, Screen.y - R.top};
    }

    HWND FWindow = nullptr;
    std::atomic<ULONG> FRefs{1};
};

HRESULT CreateHelper(REFIID riid, void** ppv) {
    auto* Helper = new TDragDropHelper;
    const HRESULT Hr = Helper->QueryInterface(riid, ppv);
    // Drops the creation reference, so a failed query frees the object and a successful one leaves
    // only the caller's reference.
    Helper->Release();
    return Hr;
}

const bool HelperRegistered = (ZynRegisterComClass(CLSID_DragDropHelper, CreateHelper), true);

}  // namespace
