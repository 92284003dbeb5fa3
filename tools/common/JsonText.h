// JSON text for the test tools' one-line reports: everything outside
// printable ASCII escaped, so the output reads the same whatever the
// console's code page.
#pragma once

#include <string>

std::string JsonString(const std::wstring& text);
