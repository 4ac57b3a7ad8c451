// The runtime library in one include: basic types, TObject, exceptions and messages, string
// helpers, Format, format settings and TDateTime, files, colours, Variant, random numbers, sets.
#pragma once

#include "platform/rtl/colors.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/object.h"
#include "platform/rtl/random.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/tset.h"
#include "platform/rtl/types.h"
#include "platform/rtl/variant.h"
