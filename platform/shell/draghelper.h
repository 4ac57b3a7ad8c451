// The shell's drag-image helper (class CLSID_DragDropHelper): a drag source hands it a bitmap
// (IDragSourceHelper), and drop targets show that image following the pointer over their
// window while the drag passes (IDropTargetHelper). It runs on the image list's drag image,
// so a control may use the one or the other.
#pragma once

#include "platform/shell/shellids.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/gdi.h"

struct SHDRAGIMAGE {
    SIZE sizeDragImage;
    POINT ptOffset;         // the hot spot in the image
    HBITMAP hbmpDragImage;  // the helper keeps a copy: the caller keeps its bitmap
    COLORREF crColorKey;    // pixels of this colour are transparent
};

struct IDragSourceHelper : IUnknown {
    virtual HRESULT InitializeFromBitmap(SHDRAGIMAGE* pshdi, IDataObject* pDataObject) = 0;
    // Taking the picture of a window is not offered: E_NOTIMPL.
    virtual HRESULT InitializeFromWindow(HWND hwnd, POINT* ppt, IDataObject* pDataObject) = 0;
};

// Points are screen coordinates.
struct IDropTargetHelper : IUnknown {
    virtual HRESULT DragEnter(HWND hwndTarget, IDataObject* pDataObject, POINT* ppt,
                              DWORD dwEffect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT DragOver(POINT* ppt, DWORD dwEffect) = 0;
    virtual HRESULT Drop(IDataObject* pDataObject, POINT* ppt, DWORD dwEffect) = 0;
    virtual HRESULT Show(BOOL fShow) = 0;
};
