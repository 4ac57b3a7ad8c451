// Event types shared by the class library's classes.
#pragma once

#include <functional>

#include "platform/classes/typinfo.h"

class TObject;

// A method pointer that fires only when assigned: if (FOnChange) FOnChange(this);
using TNotifyEvent = std::function<void(TObject* Sender)>;
ZYN_EVENT_TYPE(TNotifyEvent);
