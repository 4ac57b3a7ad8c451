// The application object: the part that non-visual components use while the window system is
// being built — pumping the queue during long operations and reporting exceptions.
#pragma once

#include <functional>

#include "platform/classes/component.h"
#include "platform/rtl/exceptions.h"

using TExceptionEvent = std::function<void(TObject* Sender, Exception* E)>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner) : TComponent(AOwner) {}

    // Runs what waits for the main thread (queued Synchronize calls).
    void ProcessMessages();
    // Call inside a catch block: OnException receives the exception when assigned; otherwise
    // its message is shown (written to the standard error stream). EAbort is silent.
    void HandleException(TObject* Sender);
    void ShowException(Exception* E);

    const String& GetTitle() const { return FTitle; }
    void SetTitle(const String& Value) { FTitle = Value; }
    TExceptionEvent GetOnException() const { return FOnException; }
    void SetOnException(TExceptionEvent Value) { FOnException = std::move(Value); }

private:
    String FTitle;
    TExceptionEvent FOnException;
};

extern TApplication* Application;
