#include "catalogue/BonDriverManager.h"

#include "base/CommaList.h"
#include "base/Errors.h"
#include "base/Path.h"
#include "base/StrUtil.h"
#include "base/TextConv.h"
#include "catalogue/AnsiTextFile.h"
#include "platform/AnsiCodePage.h"
#include "platform/File.h"

namespace qv {

namespace {

const std::string_view SpaceLinePrefix = ";#SPACE(";
const char* const NotFound = "が見つかりません";

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// A number the file must hold; the error names the file, the line (from 1)
// and the text that is not a number.
int32_t ReadNumber(const std::string& text, const std::string& file, size_t lineIndex) {
    int32_t value;
    if (TryStrToInt(text, value)) return value;
    throw EConvertError("\"" + file + "\" line " + std::to_string(lineIndex + 1) + ": '" + text +
                        "' is not a valid integer value");
}

// A ";#SPACE(" line (as its bytes) names a tuning space: "BS" anywhere makes
// it the BS space, else "CS" the CS space, else it is terrestrial.
void ReadSpaceLine(TBonDriverInfo& driver, const std::string& rawLine, size_t lineIndex) {
    const TStringList pieces =
        ParseCommaText(std::string_view(rawLine).substr(SpaceLinePrefix.size()));
    const int32_t space = ReadNumber(pieces.empty() ? std::string() : AnsiToUtf8(pieces[0]),
                                     driver.FChannelFile, lineIndex);
    // Looked for in the converted text: 'B' can be the second byte of a character.
    const std::string line = AnsiToUtf8(rawLine);
    if (Contains(line, "BS"))
        driver.FBSSpace = space;
    else if (Contains(line, "CS"))
        driver.FCSSpace = space;
    else
        driver.FTerrestrialSpace = space;
}

int32_t KindOfSpace(const TBonDriverInfo& driver, int32_t space, bool satellite) {
    if (!satellite) return space == driver.FTerrestrialSpace ? SPACE_TERRESTRIAL : -1;
    if (space == driver.FBSSpace) return SPACE_BS;
    if (space == driver.FCSSpace) return SPACE_CS;
    return -1;
}

std::unique_ptr<TChannelInfo> MakeChannel(const TStringList& fields, int32_t counter) {
    auto channel = std::make_unique<TChannelInfo>();
    channel->FName = fields[0];
    channel->FServiceID = StrToIntDef(Trim(fields[5]), 0);
    channel->FNetworkID = StrToIntDef(Trim(fields[6]), 0);
    channel->FTransportStreamID = StrToIntDef(Trim(fields[7]), 0);
    channel->FChannelIndex = counter;
    channel->FState3 = Trim(fields[8]) == "3";
    return channel;
}

bool IsValidKind(int32_t kind) {
    return kind >= SPACE_TERRESTRIAL && kind <= SPACE_CS;
}

} // namespace

TBonDriverManager::TBonDriverManager(IUserMessages& messages) : FMessages(messages) {}

TBonDriverManager::~TBonDriverManager() {
    ClearDrivers();
    ClearChannels();
}

void TBonDriverManager::LoadDrivers(const std::string& list) {
    ClearDrivers();
    ClearChannels();
    for (const std::string& path : SplitStrictCommas(list)) {
        std::unique_ptr<TBonDriverInfo> driver = ReadDriver(path);
        if (!driver) continue;
        if (driver->FTerrestrialSpace != -1) FTerrestrialDrivers.push_back(driver.get());
        if (driver->FBSSpace != -1 || driver->FCSSpace != -1)
            FSatelliteDrivers.push_back(driver.get());
        FDrivers.push_back(std::move(driver));
    }
    if (!FTerrestrialDrivers.empty()) ReadChannels(*FTerrestrialDrivers.front(), false);
    if (!FSatelliteDrivers.empty()) ReadChannels(*FSatelliteDrivers.front(), true);
}

std::unique_ptr<TBonDriverInfo> TBonDriverManager::ReadDriver(const std::string& driverPath) {
    const std::string channelFile = ChangeFileExt(driverPath, ".ch2");
    for (const std::string* required : {&driverPath, &channelFile}) {
        if (!FileExists(*required)) {
            FMessages.ShowError(*required + NotFound);
            return nullptr;
        }
    }
    auto driver = std::make_unique<TBonDriverInfo>();
    driver->FDriverPath = driverPath;
    driver->FChannelFile = channelFile;
    const TStringList lines = ReadAnsiLines(channelFile);
    for (size_t n = 0; n < lines.size(); ++n)
        if (lines[n].compare(0, SpaceLinePrefix.size(), SpaceLinePrefix) == 0)
            ReadSpaceLine(*driver, lines[n], n);
    return driver;
}

// The counter is the channel number the viewer expects. Terrestrial files
// count every line but comments across the whole file; satellite files
// start counting again after each comment line (each space has its own
// numbering there). Disabled and short lines are counted but not listed.
void TBonDriverManager::ReadChannels(const TBonDriverInfo& driver, bool satellite) {
    const TStringList lines = ReadAnsiLines(driver.FChannelFile);
    int32_t counter = -1;
    for (size_t n = 0; n < lines.size(); ++n) {
        if (!lines[n].empty() && lines[n][0] == ';') {
            if (satellite) counter = -1;
            continue;
        }
        // Cut before converting, for the reason lines are: a comma after a
        // stray lead byte stays a comma.
        const TStringList fields = AnsiListToUtf8(SplitStrictCommas(lines[n]));
        ++counter;
        if (fields.size() < 9 || Trim(fields[8]) == "0") continue;
        const int32_t kind =
            KindOfSpace(driver, ReadNumber(Trim(fields[1]), driver.FChannelFile, n), satellite);
        if (kind >= 0) FChannels[kind].push_back(MakeChannel(fields, counter));
    }
}

int32_t TBonDriverManager::ChannelCount(int32_t kind) const {
    return IsValidKind(kind) ? static_cast<int32_t>(FChannels[kind].size()) : 0;
}

const TChannelInfo* TBonDriverManager::GetChannel(int32_t kind, int32_t position) const {
    if (!IsValidKind(kind) || position < 0 || position >= ChannelCount(kind)) return nullptr;
    return FChannels[kind][position].get();
}

int32_t TBonDriverManager::DriverCount(int32_t kind) const {
    switch (kind) {
    case -1:
        return static_cast<int32_t>(FDrivers.size());
    case SPACE_TERRESTRIAL:
        return static_cast<int32_t>(FTerrestrialDrivers.size());
    case SPACE_BS:
    case SPACE_CS:
        return static_cast<int32_t>(FSatelliteDrivers.size());
    default:
        return 0;
    }
}

const TBonDriverInfo* TBonDriverManager::GetDriver(int32_t kind, int32_t position) const {
    if (!IsValidKind(kind)) return nullptr;
    const auto& list = kind == SPACE_TERRESTRIAL ? FTerrestrialDrivers : FSatelliteDrivers;
    if (position < 0 || position >= static_cast<int32_t>(list.size())) return nullptr;
    return list[position];
}

void TBonDriverManager::ClearDrivers() {
    FTerrestrialDrivers.clear();
    FSatelliteDrivers.clear();
    FDrivers.clear();
}

void TBonDriverManager::ClearChannels() {
    for (auto& list : FChannels)
        list.clear();
}

} // namespace qv
