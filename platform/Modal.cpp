#include "Modal.h"

#include <QDialog>

namespace {
TModalHook &modalHook()
{
    static TModalHook hook;
    return hook;
}
} // namespace

void SetModalHook(TModalHook hook) { modalHook() = std::move(hook); }

bool HasModalHook() { return bool(modalHook()); }

int ShowModal(QDialog *dialog)
{
    if (modalHook()) {
        // The hook may close the dialog itself; it must not stay visible after the run.
        const int result = modalHook()(dialog);
        dialog->hide();
        return result;
    }
    return dialog->exec();
}
