#include "Modal.h"

#include <QDialog>
#include <QPointer>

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
        QPointer<QDialog> guard(dialog);
        const int result = modalHook()(dialog);
        if (guard)
            guard->hide();
        return result;
    }
    return dialog->exec();
}
