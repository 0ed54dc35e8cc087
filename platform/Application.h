#pragma once

#include <functional>

// Ends the program at once with exit code 0: no setting written, nothing sent, no window closed.
// Tests install a hook instead; then TerminateProgram returns and the caller must return too.
void TerminateProgram();

using TTerminateHook = std::function<void()>;
void SetTerminateHook(TTerminateHook hook);
