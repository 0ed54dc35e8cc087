// Compiled into every test program that uses the shared fixtures: from the start, a modal window
// that no answerer expects fails the test at once instead of waiting for a person.
#include "Modal.h"
#include "ModalAnswerer.h"

#include <QCoreApplication>

namespace {

void RefuseUnexpectedWindows()
{
    SetModalHook(&ModalAnswerer::refuse);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(RefuseUnexpectedWindows)
