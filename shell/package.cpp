// What the shell package does when its library is loaded: every component and collection class
// becomes known by name, so that a form file holding any of them loads without the application
// registering anything.
#include "platform/classes/formfile.h"
#include "shell/zynshellclass.h"
#include "shell/zynshellicons.h"

namespace {

const bool Registered = (RegisterClasses<TZYNShellIcons>(), true);

}  // namespace

bool ZynShellPackageLinked() { return true; }
