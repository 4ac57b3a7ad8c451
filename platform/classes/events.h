// Event types shared by the class library's classes.
#pragma once

#include <functional>

class TObject;

// An event handler bound to its object; it fires only when assigned.
using TNotifyEvent = std::function<void(TObject* Sender)>;
