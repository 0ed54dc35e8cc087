#pragma once

// Gives the system back what the program has freed. The C library, and AddressSanitizer in a
// sanitizer build, keep freed memory for later otherwise: after a flood of connections the server
// would go on holding the most it ever needed.
void releaseFreedMemory();
