#pragma once

// The application of a fuzz target that makes widgets: no display, and a settings folder of the
// run's own, so that nothing of the user's is read or written.
void StartFuzzApplication(const char *Name);
