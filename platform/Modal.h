#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Results of a modal run, with the values the program has always compared against.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrYes = 6,
    mrNo = 7,
};

// Every modal window of the program, own dialogs and message boxes alike, runs through ShowModal.
// A test installs a hook: it sees the window while it is open, may act on it, and gives the result
// instead of a nested event loop waiting for a person.
using TModalHook = std::function<int(QWidget *window)>;

void SetModalHook(TModalHook hook);
bool HasModalHook();

// Runs the dialog modally (nested event loop, so socket reads and ticks go on) and returns its result.
int ShowModal(QDialog *dialog);
