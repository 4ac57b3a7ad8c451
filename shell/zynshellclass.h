// The base classes, types and special-folder table every component of the shell package shares.
#pragma once

#include <functional>
#include <typeinfo>
#include <vector>

#include "platform/classes/collection.h"
#include "platform/classes/component.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/shell/shellfolder.h"
#include "shell/zynshellconst.h"

// A program that includes a component header of this package links its library even when it
// meets the components only in form files: this reference keeps the linker from dropping the
// library, whose loading registers every class of the package.
bool ZynShellPackageLinked();
namespace zyn_package {
inline const bool ShellLinked = ZynShellPackageLinked();
}

using TZYNAboutShellStr = String;

// The relative lists of a multiple selection.
using TItemIDListArray = std::vector<PItemIDList>;

// The formats a dragged data object offers.
using TFormatListArray = std::vector<FORMATETC>;

// The special folder a tree is rooted at.
ZYN_ENUM(TZYNShellFolder, SFCSIDL_DESKTOP, SFCSIDL_INTERNET, SFCSIDL_PROGRAMS, SFCSIDL_CONTROLS,
         SFCSIDL_PRINTERS, SFCSIDL_PERSONAL, SFCSIDL_FAVORITES, SFCSIDL_STARTUP, SFCSIDL_RECENT,
         SFCSIDL_SENDTO, SFCSIDL_BITBUCKET, SFCSIDL_STARTMENU, SFCSIDL_DESKTOPDIRECTORY,
         SFCSIDL_DRIVES, SFCSIDL_NETWORK, SFCSIDL_NETHOOD, SFCSIDL_FONTS, SFCSIDL_TEMPLATES,
         SFCSIDL_COMMON_STARTMENU, SFCSIDL_COMMON_PROGRAMS, SFCSIDL_COMMON_STARTUP,
         SFCSIDL_COMMON_DESKTOPDIRECTORY, SFCSIDL_APPDATA, SFCSIDL_PRINTHOOD, SFCSIDL_ALTSTARTUP,
         SFCSIDL_COMMON_ALTSTARTUP, SFCSIDL_COMMON_FAVORITES, SFCSIDL_INTERNET_CACHE,
         SFCSIDL_COOKIES, SFCSIDL_HISTORY);
// The special-folder number of each TZYNShellFolder value, in order.
extern const int IntShellFolder[SFCSIDL_HISTORY + 1];

// Which display name of an item is asked for, and the flags that ask for it.
ZYN_ENUM(TZYNShellPathType, ptText, ptItemPath, ptFullPath, ptRename);
extern const DWORD ShellPathFlags[ptRename + 1];

// Asked by the context-menu helper when its "rename" verb is chosen: starts in-place editing in
// the calling control instead of letting the shell run the verb.
using TZYNRenameProc = std::function<bool()>;

// Every non-visual shell component: shows the package caption as About, which is never stored.
class TZYNShellComponent : public TComponent {
    ZYN_PUBLISHED
public:
    explicit TZYNShellComponent(TComponent* AOwner) : TComponent(AOwner) {}

    const TZYNAboutShellStr& GetAbout() const { return FAbout; }
    void SetAbout(const TZYNAboutShellStr&) {}  // read-only: the caption stays

private:
    TZYNAboutShellStr FAbout = sZYNShellCaption;
};

// The base of every collection of the package: it knows the component that owns it.
class TZYNShellCollection : public TCollection {
public:
    TZYNShellCollection(TPersistent* AOwner, TItemFactory ItemFactory)
        : TCollection(std::move(ItemFactory)), FOwner(AOwner) {}
    TPersistent* GetOwner() const override { return FOwner; }
    TPersistent* GetIntOwner() const { return GetOwner(); }
    // Frees the item and returns true; a failure goes to the application's exception handler
    // and gives false.
    bool Delete(Integer Index);

private:
    TPersistent* FOwner;
};

// Requests of AccessInstance.
inline constexpr Integer ZYN_ACCESS_CURRENT = 0;
inline constexpr Integer ZYN_ACCESS_CREATE = 1;
inline constexpr Integer ZYN_ACCESS_FORGET = 2;

// A process-wide object of the package, reached only through Instance: T derives from
// TZYNShellSingleton<T> and has a default constructor.
template <class T>
class TZYNShellSingleton {
public:
    // 0: the current instance (or nullptr); 1: the instance, created on first use; 2: forget
    // it (its destructor asks). Anything else raises.
    static T* AccessInstance(Integer Request) {
        switch (Request) {
        case ZYN_ACCESS_CURRENT: break;
        case ZYN_ACCESS_CREATE:
            if (!FInstance) {
                FCreating = true;
                try {
                    FInstance = new T;
                } catch (...) {
                    FCreating = false;
                    throw;
                }
                FCreating = false;
            }
            break;
        case ZYN_ACCESS_FORGET: FInstance = nullptr; break;
        default: throw Exception(Format(sZYNIllegalRequest, {Request}));
        }
        return FInstance;
    }
    static T* Instance() { return AccessInstance(ZYN_ACCESS_CREATE); }
    // Frees the current instance, if any.
    static void ReleaseInstance() { delete AccessInstance(ZYN_ACCESS_CURRENT); }

protected:
    TZYNShellSingleton() {
        if (!FCreating)
            throw Exception(Format(sZYNAccessThroughInstance, {ClassNameOf(typeid(T))}));
    }
    virtual ~TZYNShellSingleton() {
        if (FInstance && static_cast<TZYNShellSingleton*>(FInstance) == this)
            AccessInstance(ZYN_ACCESS_FORGET);
    }

private:
    static inline T* FInstance = nullptr;
    static inline bool FCreating = false;
};
