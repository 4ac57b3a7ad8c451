// The program's command line: ParamStr(0) is the full path of the running program.
#pragma once

#include "platform/rtl/types.h"

Integer ParamCount();
// The parameter at Index (0 to ParamCount), or the empty string.
String ParamStr(Integer Index);
