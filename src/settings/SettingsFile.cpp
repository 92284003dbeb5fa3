/*
 * Maps TSettings to and from the "System" section of an ini file through TIniFile. Reading starts
 * from the struct's defaults and takes each key's value where it is present. Writing loads the
 * existing file first, replaces the whole section, and then saves.
 */
#include "settings/SettingsFile.h"

#include "base/Errors.h"
#include "settings/IniFile.h"
#include "base/Path.h"

namespace qv {

namespace {
const char kSection[] = "System";
}

std::string SettingsPathFor(const std::string& programPath) {
    return ChangeFileExt(programPath, ".ini");
}

TSettings ReadSettings(const std::string& path) {
    TIniFile ini;
    ini.LoadFromFile(path);
    TSettings s;
    s.TVTest = ini.ReadString(kSection, "TVTest", s.TVTest);
    s.Port = ini.ReadInteger(kSection, "Port", s.Port);
    s.EPGData = ini.ReadString(kSection, "EPGData", s.EPGData);
    s.TVTestOption = ini.ReadString(kSection, "TVTestOption", s.TVTestOption);
    s.EpgDataCap3 = ini.ReadString(kSection, "EpgDataCap3", s.EpgDataCap3);
    s.AffinityMask = ini.ReadInteger(kSection, "AffinityMask", s.AffinityMask);
    s.SizeList = SplitStrictCommas(ini.ReadString(kSection, "SizeList", ""));
    s.BonDriver = ParseCommaText(ini.ReadString(kSection, "BonDriver", ""));
    s.Dir = ParseCommaText(ini.ReadString(kSection, "Dir", ""));
    s.Minimize = ini.ReadBool(kSection, "minimize", s.Minimize);
    return s;
}

void WriteSettings(const std::string& path, const TSettings& s) {
    TIniFile ini;
    try {
        ini.LoadFromFile(path); // keeps sections other than ours, and the file's encoding
    } catch (const EQuorvaneError& e) {
        throw EReadError("設定ファイルを読めないため、設定を保存しません。\n" +
                         std::string(e.what()));
    }
    // The section is erased first, which drops keys that are no longer used and writes the rest in
    // this fixed order and spelling.
    ini.EraseSection(kSection);
    ini.WriteInteger(kSection, "Port", s.Port);
    ini.WriteString(kSection, "SizeList", JoinStrictCommas(s.SizeList));
    ini.WriteString(kSection, "Bondriver", FormatCommaText(s.BonDriver));
    ini.WriteString(kSection, "Dir", FormatCommaText(s.Dir));
    ini.WriteString(kSection, "TVTest", s.TVTest);
    ini.WriteString(kSection, "TVTestOption", s.TVTestOption);
    ini.WriteString(kSection, "EpgDataCap3", s.EpgDataCap3);
    ini.WriteString(kSection, "EPGData", s.EPGData);
    ini.WriteInteger(kSection, "AffinityMask", s.AffinityMask);
    ini.WriteBool(kSection, "Minimize", s.Minimize);
    ini.SaveToFile(path);
}

} // namespace qv
