#pragma once

// Runs the connection's deadline out now instead of in its thirty seconds; false when it was not
// running or did not fire.
bool ExpireDeadline();
