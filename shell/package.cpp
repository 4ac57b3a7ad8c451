// What the shell package does when its library is loaded: every component and collection class
// becomes known by name, so that a form file holding any of them loads without the application
// registering anything.
#include "shell/zynshellclass.h"

bool ZynShellPackageLinked() { return true; }
