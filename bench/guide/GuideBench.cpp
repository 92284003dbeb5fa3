// How long "/web/api/guide?kind=0&hours=24" takes the host for a kind of 40
// channels, each with a day of programmes with texts and extended
// descriptions: the list state's reply built from the EPG reader's lists
// (read once through our library from a generated folder), as a request
// meets it. One thread.
//   guide_bench [--runs=200]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EitWriter.h"
#include "catalogue/BonDriverManager.h"
#include "catalogue/EPGInfoManager.h"
#include "host/lists/ListState.h"
#include "platform/DirectoryLister.h"
#include "platform/File.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

constexpr int Channels = 40, Hours = 26;

class TSilentMessages : public IUserMessages {
  public:
    void ShowError(const std::string&) override {}
    void ShowWarning(const std::string&, const std::string&) override {}
};

// 40 terrestrial channels in TVTest's channel file (UTF-8 here: the native
// build reads the ANSI code page as CP932, and the names are ASCII).
void WriteChannels(const fs::path& folder) {
    std::ofstream dll(folder / "BonDriver_T.dll");
    std::ofstream ch2(folder / "BonDriver_T.ch2");
    ch2 << ";#SPACE(0,UHF)\r\n";
    for (int i = 0; i < Channels; ++i)
        ch2 << "Channel " << i << ",0," << i << "," << i + 1 << ",," << 1000 + i << ",32736,"
            << 32736 + i << ",1\r\n";
}

// A day and two hours of programmes from an hour before `now` for each channel.
void WriteEpg(const fs::path& folder, TLocalTime now) {
    constexpr int Lengths[] = {30, 60, 45, 15, 90};
    TTsPacketWriter writer(0x12);
    for (int c = 0; c < Channels; ++c) {
        TEitSectionPlan s;
        s.TableId = 0x50;
        s.OriginalNetworkId = 32736, s.TransportStreamId = uint16_t(32736 + c);
        s.ServiceId = uint16_t(1000 + c);
        TLocalTime start = now - 60 * MSecsPerMinute;
        for (int id = 1; start < now + Hours * 60 * MSecsPerMinute; ++id) {
            const int length = Lengths[(c + id) % 5];
            const TLocalTimeParts t = DecodeLocalTime(start);
            TEitEventPlan e;
            e.EventId = uint16_t(id);
            e.Year = t.Year, e.Month = t.Month, e.Day = t.Day, e.Hour = t.Hour, e.Minute = t.Minute;
            e.DurationSec = uint32_t(length * 60);
            e.Title = u"[字]山﨑と髙橋のドラマ「港の灯」第Ⅱ部";
            e.Text = u"幼なじみの二人が十年ぶりに再会する。";
            e.Items = {
                {u"番組内容", u"港町の小さな食堂を舞台に、幼なじみの二人が再び向き合う物語。"},
                {u"出演者", u"山﨑涼子、髙橋健一、大野昭"}};
            s.Events.push_back(e);
            if (s.Events.size() == 6) {
                writer.AddSection(BuildEitSection(s));
                s.Events.clear();
                ++s.SectionNumber;
            }
            start += length * MSecsPerMinute;
        }
        if (!s.Events.empty()) writer.AddSection(BuildEitSection(s));
    }
    const std::vector<uint8_t> packets = writer.Finish();
    std::ofstream(folder / "guide.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(packets.data()), std::streamsize(packets.size()));
}

} // namespace

int main(int argc, char** argv) {
    int runs = 200;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--runs=", 0) == 0) {
            runs = std::max(1, std::stoi(a.substr(7)));
        } else {
            std::fprintf(stderr, "usage: guide_bench [--runs=200]\n");
            return 2;
        }
    }
    const std::string library = ProgramDir() + "/" QV_EPGLIB_FILE;
    if (!LoadEpgDll(library)) {
        std::fprintf(stderr, "guide_bench: cannot load %s\n", library.c_str());
        return 1;
    }
    const fs::path root = fs::temp_directory_path() / "qv-guide-bench";
    fs::remove_all(root);
    fs::create_directories(root / "EPG");
    WriteChannels(root);
    WriteEpg(root / "EPG", SystemClock().Now());

    TSilentMessages messages;
    TBonDriverManager catalogue(messages);
    catalogue.LoadDrivers((root / "BonDriver_T.dll").string());
    TSystemDirectoryLister lister;
    TEPGInfoManager epg((root / "EPG").string(), *EpgDll(), lister, SystemClock());
    TListState state(catalogue, lister);
    state.SetEpgManager(&epg);
    auto guide = [&state] {
        TJsonWriter json;
        state.WriteGuide(SPACE_TERRESTRIAL, 24, json);
        return json.Text();
    };
    const std::string first = guide(); // reads the EPG
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const std::string json = guide();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        ms.push_back(took.count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "guide kind 0, %d channels, 24 h: %zu bytes; median %.2f ms, p99 %.2f ms, worst %.2f "
        "ms (%d runs)\n",
        catalogue.ChannelCount(SPACE_TERRESTRIAL), first.size(), ms[ms.size() / 2],
        ms[ms.size() * 99 / 100], ms.back(), runs);
    UnloadEpgDll();
    fs::remove_all(root);
    return 0;
}
