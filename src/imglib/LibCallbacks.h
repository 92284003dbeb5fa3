// The program's callbacks as the library's own code uses them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::imglib {

// One log line "where: what" for the program; nothing when no log callback is set.
void Log(const char* where, const char* what);

// A block from the program's allocator; null when the program set none (the
// program frees pictures with its own allocator, so the library must not
// hand out blocks of another heap) or when it has no memory.
uint8_t* AllocFromProgram(size_t size, size_t alignment);
// Returns a block from AllocFromProgram that is not handed out after all.
void ReleaseToProgram(void* block);
// Hands bytes to the program's write callback; false when it took fewer or
// none is set.
bool WriteToProgram(void* stream, const void* data, size_t size);

} // namespace qv::imglib
