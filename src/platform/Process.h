// What runs as a process id, as far as a leftover file of ours needs to know.
#pragma once

#include <cstdint>

namespace qv {

enum class TProcessKind {
    Gone,         // no such process
    ThisProgram,  // a process of this very program file (this process too)
    OtherProgram, // a process of another program
    Unknown,      // running, but its program cannot be told
};

TProcessKind ProcessKindOf(uint32_t pid);

} // namespace qv
