// The channel catalogue: the configured BonDriver DLLs with TVTest's channel
// files beside them, sorted into terrestrial and satellite drivers, and one
// channel list for each kind of tuning space.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/DriverCatalogue.h"
#include "platform/UserMessages.h"

namespace qv {

// Kinds of tuning space; the phone uses the same numbers.
enum : int32_t { SPACE_TERRESTRIAL = 0, SPACE_BS = 1, SPACE_CS = 2 };

class TBonDriverInfo {
  public:
    std::string FDriverPath;  // full path of the DLL as configured
    std::string FChannelFile; // FDriverPath with the extension ".ch2"
    int32_t FTerrestrialSpace = -1;
    int32_t FBSSpace = -1;
    int32_t FCSSpace = -1;
};

class TChannelInfo {
  public:
    std::string FName; // column 0, untrimmed, UTF-8
    int32_t FServiceID = 0;
    int32_t FNetworkID = 0;
    int32_t FTransportStreamID = 0;
    int32_t FChannelIndex = 0; // the channel number sent to the viewer
    bool FState3 = false;
};

class TBonDriverManager : public IDriverCatalogue {
  public:
    explicit TBonDriverManager(IUserMessages& messages);
    ~TBonDriverManager();

    // Rebuilds the whole catalogue from the comma list of DLL paths. A missing
    // DLL or channel file is reported through IUserMessages and left out; a
    // malformed line stops the load with EConvertError (file, line number,
    // text), keeping what was read before it.
    void LoadDrivers(const std::string& list);
    int32_t ChannelCount(int32_t kind) const; // 0 for a kind other than 0, 1, 2
    // Null for an unknown kind or a position outside the list.
    const TChannelInfo* GetChannel(int32_t kind, int32_t position) const override;
    // Kind 0: terrestrial drivers; 1 and 2: the satellite drivers (BS and CS
    // share them); -1: every driver read; any other kind: 0.
    int32_t DriverCount(int32_t kind) const override;
    const TBonDriverInfo* GetDriver(int32_t kind, int32_t position) const override;
    void ClearDrivers();
    void ClearChannels();

  private:
    // One driver of the list: its entry, or nothing when a file is missing.
    std::unique_ptr<TBonDriverInfo> ReadDriver(const std::string& driverPath);
    // The channel lines of the first driver of a kind list.
    void ReadChannels(const TBonDriverInfo& driver, bool satellite);

    IUserMessages& FMessages;
    std::vector<std::unique_ptr<TBonDriverInfo>> FDrivers;
    std::vector<TBonDriverInfo*> FSatelliteDrivers;
    std::vector<TBonDriverInfo*> FTerrestrialDrivers;
    std::vector<std::unique_ptr<TChannelInfo>> FChannels[3];
};

} // namespace qv
