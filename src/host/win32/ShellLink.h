#pragma once

#include <string>

namespace qv {

// Creates "<start-up folder>\Quorvane.lnk" pointing at the program, with the
// program's folder as working directory. The folder is created when missing.
// Failures are ignored: the result only says whether it worked.
bool RegisterStartup();

} // namespace qv
