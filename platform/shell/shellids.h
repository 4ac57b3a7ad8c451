// Interface and class identifiers of the shell namespace, with the platform's published values
// so that identifiers stored or exchanged elsewhere keep meaning the same interfaces.
#pragma once

#include "platform/win32/com.h"

// Each identifier is declared extern, so every file that includes this header refers to the same
// single object rather than to a private copy. Interface identifiers reach the methods of
// shellfolder.h as REFIID, for example in BindToObject and GetUIObjectOf.
extern const IID IID_IShellFolder;
extern const IID IID_IShellFolder2;
extern const IID IID_IShellDetails;
extern const IID IID_IEnumExtraSearch;
extern const IID IID_IColumnProvider;
extern const IID IID_IEnumIDList;
extern const IID IID_IContextMenu;
extern const IID IID_IContextMenu2;
extern const IID IID_IContextMenu3;
extern const IID IID_IShellExtInit;
extern const IID IID_IShellPropSheetExt;
extern const IID IID_IPersist;
extern const IID IID_IPersistFolder;
extern const IID IID_IPersistFolder2;
extern const IID IID_IExtractIconA;
extern const IID IID_IExtractIconW;
extern const IID IID_IShellIcon;
extern const IID IID_IShellIconOverlay;
extern const IID IID_IDropTarget;
extern const IID IID_IDropTargetHelper;
extern const IID IID_IDragSourceHelper;
extern const IID IID_IShellLinkA;
extern const IID IID_IShellLinkW;
extern const IID IID_IQueryInfo;
extern const IID IID_IShellBrowser;
extern const IID IID_IShellView;
extern const IID IID_IShellView2;
extern const IID IID_ICommDlgBrowser;
extern const IID IID_IActiveDesktop;

// Class identifiers: a CLSID names an object to create, while the IIDs above name what is asked of
// an object once it exists.
extern const CLSID CLSID_ShellDesktop;
extern const CLSID CLSID_ShellLink;
extern const CLSID CLSID_DragDropHelper;
extern const CLSID CLSID_ActiveDesktop;
