/*
 * Runs the installed hook and returns, or else flushes the C streams, which _Exit need not do, and
 * exits.
 */
#include "Application.h"

#include <cstdio>
#include <cstdlib>

namespace {
TTerminateHook &terminateHook()
{
    static TTerminateHook hook;
    return hook;
}
} // namespace

void SetTerminateHook(TTerminateHook hook) { terminateHook() = std::move(hook); }

void TerminateProgram()
{
    if (terminateHook()) {
        terminateHook()();
        return;
    }
    std::fflush(nullptr);
    std::_Exit(0);
}
