#pragma once

#include <functional>

// Runs the event loop until the condition holds or the time runs out; true when it holds. The
// condition is looked at whenever the loop has handled what was pending, so a wait ends as soon
// as the event that satisfies it has been processed, without polling steps.
bool waitUntil(const std::function<bool()> &condition, int timeout = 5000);
