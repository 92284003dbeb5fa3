// The last thing that failed on the PC's side, as a short Japanese text for
// the user (the browser remote shows it): TVTest could not be started, and
// whatever else the host's parts record. One for the whole process; any
// thread may record, clear or read it.
#pragma once

#include <optional>
#include <string>

namespace qv {

// Texts recorded by the host itself.
constexpr const char* ViewerLaunchFailedText = "TVTestを起動できませんでした";
constexpr const char* PowerActionFailedText = "電源の操作を実行できませんでした";

void RecordLastError(const std::string& text);
// Forgets the failure, but only while `text` is still the last one, so that
// a success of one part does not hide a newer failure of another.
void ClearLastError(const std::string& text);
std::optional<std::string> LastError();

} // namespace qv
