// Counts a process's handles from the system's handle table. Wine's
// GetProcessHandleCount always answers 0; its handle table is real.
#pragma once

#include <windows.h>

// The number of handles that process `pid` holds; -1 when the table cannot be read.
long long CountHandles(DWORD pid);
