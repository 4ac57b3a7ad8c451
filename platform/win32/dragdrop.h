// OLE drag and drop: windows register a drop target; DoDragDrop runs a modal loop driven by
// the mouse and keys that moves a data object over the targets under the pointer, asking the
// drop source whether to go on and what to show, until the button that drags is released (a
// drop) or the user gives up (Escape, another button).
//
// The loop reads the input of its thread while it runs: it captures the mouse with a hidden
// window of class "ZynDragTracker" (the modal window a scripted user binds to), swallows keys
// (watching Escape and the modifiers) and dispatches every other message. Targets are the
// windows of this process registered with RegisterDragDrop, the window under the pointer or its
// nearest registered ancestor. The session does not share where the windows of its processes
// lie on the screen, so a drag finds no target in another process; files reach a window of
// another process through ZynDropFiles (dropfiles.h).
#pragma once

#include "platform/win32/ole.h"
#include "platform/win32/user.h"

inline constexpr DWORD DROPEFFECT_NONE = 0;
inline constexpr DWORD DROPEFFECT_COPY = 1;
inline constexpr DWORD DROPEFFECT_MOVE = 2;
inline constexpr DWORD DROPEFFECT_LINK = 4;
inline constexpr DWORD DROPEFFECT_SCROLL = 0x80000000;

inline constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
inline constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
inline constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
inline constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
inline constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
inline constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);

// The key state of the drag functions: the MK_ flags of user.h (MK_LBUTTON, MK_RBUTTON,
// MK_SHIFT, MK_CONTROL, MK_MBUTTON) and the Alt key.
inline constexpr DWORD MK_ALT = 0x0020;

struct POINTL {
    LONG x;
    LONG y;
};

struct IDropSource : IUnknown {
    // S_OK to go on, DRAGDROP_S_DROP to drop, DRAGDROP_S_CANCEL to give up.
    virtual HRESULT QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) = 0;
    // DRAGDROP_S_USEDEFAULTCURSORS to let the loop show the effect's cursor.
    virtual HRESULT GiveFeedback(DWORD dwEffect) = 0;
};
extern const IID IID_IDropSource;

struct IDropTarget : IUnknown {
    // pdwEffect comes in with the effects the source allows and goes out with the one that a
    // drop here would have. Points are in screen coordinates.
    virtual HRESULT DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                              DWORD* pdwEffect) = 0;
    virtual HRESULT DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
};
extern const IID IID_IDropTarget;

// Keeps a reference to the target until RevokeDragDrop or the window's end.
// DRAGDROP_E_INVALIDHWND for no window (or one of another process), DRAGDROP_E_ALREADYREGISTERED.
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* pDropTarget);
HRESULT RevokeDragDrop(HWND hwnd);

// Runs the drag: DRAGDROP_S_DROP with the effect of the drop in *pdwEffect, or
// DRAGDROP_S_CANCEL with DROPEFFECT_NONE (also when the target refused: no effect).
HRESULT DoDragDrop(IDataObject* pDataObj, IDropSource* pDropSource, DWORD dwOKEffects,
                   DWORD* pdwEffect);

// The drop target registered for a window (no reference added), nullptr when none.
IDropTarget* ZynRegisteredDropTarget(HWND hwnd);
// The key state now, as the drag functions report it.
DWORD ZynDragKeyState();
