// The program's settings file: named like the program with ".ini", one
// section "System". Keys are read without regard to letter case and written
// in a fixed order and spelling.
#pragma once

#include <cstdint>
#include <string>

#include "base/CommaList.h"

namespace qv {

struct TSettings {
    std::string TVTest;   // full path of TVTest.exe
    int32_t Port = 45000; // HTTP port
    std::string EPGData;  // EDCB EpgData folder
    std::string TVTestOption = "/tvtpipe /tvtplay /f";
    std::string EpgDataCap3;  // path of EpgDataCap3.dll
    int32_t AffinityMask = 0; // 0 leaves a launched TVTest's affinity alone
    TStringList SizeList;     // phone resolutions such as "480x854"
    TStringList BonDriver;    // full paths of the BonDriver DLLs
    TStringList Dir;          // TS folders
    bool Minimize = false;    // start minimised
};

// The settings file beside a program: its path with the extension ".ini".
std::string SettingsPathFor(const std::string& programPath);

// Missing file or keys: the defaults above. A file that exists but cannot
// be read (held open by another program, no text in its encoding) throws
// EOpenError or EReadError naming the file.
TSettings ReadSettings(const std::string& path);
// Rewrites section "System" (other sections stay), in the encoding the file
// was read in, and replaces the file atomically. A file that exists but
// cannot be read is never overwritten: EReadError, and the file stays as it is.
void WriteSettings(const std::string& path, const TSettings& settings);

} // namespace qv
