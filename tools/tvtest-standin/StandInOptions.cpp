#include "StandInOptions.h"

#include "base/CommaList.h"
#include "base/Errors.h"
#include "settings/IniFile.h"
#include "base/Path.h"
#include "base/StrUtil.h"

#include <functional>
#include <map>

namespace {

const char SECTION[] = "StandIn";

// Splits on commas, trims each piece and drops the empty ones, so " a.dll, ,b.dll" yields "a.dll"
// and "b.dll".
std::vector<std::string> NameList(const std::string& text) {
    std::vector<std::string> names;
    for (const std::string& item : qv::SplitStrictCommas(text)) {
        std::string name = qv::Trim(item);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

bool ParseBool(const std::string& key, const std::string& value) {
    // An empty value counts as true, which is what a bare "--hidden" passes in; anything other
    // than "", "1" or "0" throws.
    if (value.empty() || value == "1") return true;
    if (value == "0") return false;
    throw qv::EConvertError(key + ": 0 or 1 expected, not \"" + value + "\"");
}

// One setter per key, shared by the ini file and the command line.
using TSetter = std::function<void(TStandInOptions&, const std::string& value)>;

const std::map<std::string, TSetter>& Setters() {
    static const std::map<std::string, TSetter> setters = {
        {"journal", [](TStandInOptions& o, const std::string& v) { o.JournalPath = v; }},
        {"drivers-dir", [](TStandInOptions& o, const std::string& v) { o.DriversDir = v; }},
        {"driver", [](TStandInOptions& o, const std::string& v) { o.Driver = v; }},
        {"refuse-driver",
         [](TStandInOptions& o, const std::string& v) { o.RefuseDriver = NameList(v); }},
        {"refuse-channel",
         [](TStandInOptions& o, const std::string& v) { o.RefuseChannel = NameList(v); }},
        {"refuse-controller",
         [](TStandInOptions& o, const std::string& v) {
             o.RefuseController = ParseBool("refuse-controller", v);
         }},
        {"hidden",
         [](TStandInOptions& o, const std::string& v) { o.Hidden = ParseBool("hidden", v); }},
        {"fullscreen", [](TStandInOptions& o,
                          const std::string& v) { o.FullScreen = ParseBool("fullscreen", v); }},
        {"fullscreen-x",
         [](TStandInOptions& o, const std::string& v) { o.FullScreenX = qv::StrToInt(v); }},
        {"fullscreen-y",
         [](TStandInOptions& o, const std::string& v) { o.FullScreenY = qv::StrToInt(v); }},
        {"plugins",
         [](TStandInOptions& o, const std::string& v) { o.LoadPlugins = ParseBool("plugins", v); }},
        {"enable", [](TStandInOptions& o,
                      const std::string& v) { o.EnablePlugins = ParseBool("enable", v); }},
        {"tvtplay",
         [](TStandInOptions& o, const std::string& v) { o.TvtPlay = ParseBool("tvtplay", v); }},
        {"duration",
         [](TStandInOptions& o, const std::string& v) { o.Duration = qv::StrToInt(v); }},
        {"position",
         [](TStandInOptions& o, const std::string& v) { o.Position = qv::StrToInt(v); }},
        {"volume", [](TStandInOptions& o, const std::string& v) { o.Volume = qv::StrToInt(v); }},
        {"muted",
         [](TStandInOptions& o, const std::string& v) { o.Muted = ParseBool("muted", v); }},
        {"channel-name", [](TStandInOptions& o, const std::string& v) { o.ChannelName = v; }},
    };
    return setters;
}

void Apply(TStandInOptions& options, const std::string& key, const std::string& value) {
    // Keys are matched in lower case, so "--Hidden" and "--hidden" set the same option; an unknown
    // key throws for the caller to collect.
    const auto it = Setters().find(qv::LowerAscii(key));
    if (it == Setters().end()) throw qv::EConvertError("unknown option");
    it->second(options, value);
}

// "--no-tvtplay" is "--tvtplay=0"; "--hidden" is "--hidden=1".
void ApplyArgument(TStandInOptions& options, const std::string& arg) {
    // Drops the leading "--" the caller has already checked for. An "=" takes precedence over the
    // "no-" prefix, so "--no-tvtplay=1" looks up the key "no-tvtplay" and fails as unknown.
    std::string body = arg.substr(2);
    const size_t eq = body.find('=');
    if (eq != std::string::npos) {
        Apply(options, body.substr(0, eq), body.substr(eq + 1));
    } else if (body.rfind("no-", 0) == 0) {
        Apply(options, body.substr(3), "0");
    } else {
        Apply(options, body, "");
    }
}

} // namespace

TStandInOptions LoadStandInOptions(const std::string& exeDir,
                                   const std::vector<std::string>& args) {
    TStandInOptions options;
    options.JournalPath = qv::JoinPath(exeDir, "standin-journal.jsonl");
    options.DriversDir = exeDir;

    qv::TIniFile ini;
    ini.LoadFromFile(qv::JoinPath(exeDir, "StandIn.ini"));
    // Only keys in the setter table are read, so other keys in the section are ignored without an
    // error, and the table's order, not the file's, decides the order of application.
    for (const auto& [key, setter] : Setters()) {
        if (!ini.ValueExists(SECTION, key)) continue;
        const std::string value = ini.ReadString(SECTION, key, "");
        try {
            setter(options, value);
        } catch (const qv::EQuorvaneError& e) {
            options.Errors.push_back("StandIn.ini " + key + "=" + value + ": " + e.what());
        }
    }

    for (const std::string& arg : args) {
        // Anything not starting with "--" goes to TvTestArgs unparsed, in its original order.
        if (arg.rfind("--", 0) != 0) {
            options.TvTestArgs.push_back(arg);
            continue;
        }
        try {
            ApplyArgument(options, arg);
        } catch (const qv::EQuorvaneError& e) {
            options.Errors.push_back(arg + ": " + e.what());
        }
    }
    return options;
}
