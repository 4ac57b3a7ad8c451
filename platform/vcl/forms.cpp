#include "platform/vcl/forms.h"

#include <exception>
#include <iostream>

#include "platform/classes/thread.h"

namespace {

TApplication TheApplication(nullptr);

}  // namespace

TApplication* Application = &TheApplication;

void TApplication::ProcessMessages() {
    CheckSynchronize();
}

void TApplication::HandleException(TObject* Sender) {
    try {
        throw;
    } catch (EAbort&) {
    } catch (Exception& E) {
        if (FOnException)
            FOnException(Sender, &E);
        else
            ShowException(&E);
    } catch (std::exception& E) {
        Exception Wrapped(E.what());
        if (FOnException)
            FOnException(Sender, &Wrapped);
        else
            ShowException(&Wrapped);
    }
}

void TApplication::ShowException(Exception* E) {
    std::cerr << E->GetMessage() << std::endl;
}
