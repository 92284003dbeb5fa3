// Damaged or foreign input is skipped: the sections it touches are lost,
// everything else arrives, and nothing is read out of bounds (the sanitizers
// watch) or leaked.
#include <gtest/gtest.h>

#include <random>

#include "EpgTestData.h"
#include "epglib/Crc32Mpeg2.h"

using namespace qv;
using namespace qvtest;

namespace {

constexpr uint16_t Onid = 4, Tsid = 16625;

// Three services' sections, the middle one long enough for several packets.
std::vector<TEitSectionPlan> ThreeServices() {
    std::vector<TEitEventPlan> many;
    for (uint16_t i = 0; i < 30; ++i)
        many.push_back(Event(i, i / 2, (i % 2) * 30, 1800,
                             "長い番組名のドラマ 第" + std::to_string(i) + "回"));
    return {Section(0x4E, Onid, Tsid, 1, {Event(1, 20, 0, 3600, "一")}),
            Section(0x50, Onid, Tsid, 2, many),
            Section(0x4E, Onid, Tsid, 3, {Event(1, 20, 0, 3600, "三")})};
}

std::vector<std::string> Read(const std::vector<uint8_t>& packets) {
    TEpgInstance epg;
    if (!packets.empty()) Feed(epg, packets);
    return Services(epg);
}

TEST(DamagedInput, IntactDataGivesAllThreeServices) {
    EXPECT_EQ(Read(Packets(ThreeServices())).size(), 3u);
}

struct TDamage {
    const char* What;
    void (*Apply)(std::vector<uint8_t>& packets);
    std::vector<std::string> Expected;
};

// Byte offset in the packet stream of packet n.
uint8_t* PacketAt(std::vector<uint8_t>& p, size_t n) {
    return p.data() + n * TsPacketSize;
}
void Erase(std::vector<uint8_t>& p, size_t n) {
    p.erase(p.begin() + long(n * TsPacketSize), p.begin() + long((n + 1) * TsPacketSize));
}

// An event titled with one ASCII letter: 12 bytes, then a short event
// descriptor of 2 + 3 (language) + 1 + 3 (MSZ, LS1, letter) + 1.
constexpr size_t EventSize = 22;

const std::vector<std::string> All = {"4/16625/1", "4/16625/2", "4/16625/3"};
const std::vector<std::string> WithoutTheLong = {"4/16625/1", "4/16625/3"};

const TDamage Damages[] = {
    {"a flipped bit in the long section fails its CRC",
     [](std::vector<uint8_t>& p) { PacketAt(p, 3)[100] ^= 0x10; }, WithoutTheLong},
    {"a lost packet in the long section", [](std::vector<uint8_t>& p) { Erase(p, 3); },
     WithoutTheLong},
    {"a packet sent twice is taken once",
     [](std::vector<uint8_t>& p) {
         p.insert(p.begin() + 3 * 188, p.begin() + 2 * 188, p.begin() + 3 * 188);
     },
     All},
    {"the transport error flag", [](std::vector<uint8_t>& p) { PacketAt(p, 4)[1] |= 0x80; },
     WithoutTheLong},
    {"a missing sync byte", [](std::vector<uint8_t>& p) { PacketAt(p, 4)[0] = 0x46; },
     WithoutTheLong},
    {"a packet of another PID in between is ignored",
     [](std::vector<uint8_t>& p) {
         std::vector<uint8_t> other(PacketAt(p, 2), PacketAt(p, 3));
         other[2] = 0x11;
         p.insert(p.begin() + 3 * 188, other.begin(), other.end());
     },
     All},
    {"a packet moved to another PID is lost",
     [](std::vector<uint8_t>& p) { PacketAt(p, 3)[2] = 0x14; }, WithoutTheLong},
    {"a packet without payload is lost", [](std::vector<uint8_t>& p) { PacketAt(p, 3)[3] &= 0xCF; },
     WithoutTheLong},
    {"an adaptation field longer than the packet",
     [](std::vector<uint8_t>& p) {
         PacketAt(p, 3)[3] |= 0x30;
         PacketAt(p, 3)[4] = 200;
     },
     WithoutTheLong},
    {"a pointer field beyond the packet",
     [](std::vector<uint8_t>& p) { PacketAt(p, 0)[4] = 190; },
     {"4/16625/3"}},
    {"a section length beyond 4096",
     [](std::vector<uint8_t>& p) {
         PacketAt(p, 0)[6] = 0xBF;
         PacketAt(p, 0)[7] = 0xFF;
     },
     {"4/16625/3"}},
    {"the stream cut in the long section",
     [](std::vector<uint8_t>& p) { p.resize(5 * TsPacketSize); },
     {"4/16625/1"}},
    {"the stream cut after the first section",
     [](std::vector<uint8_t>& p) { p.resize(1 * TsPacketSize); },
     {"4/16625/1"}},
};

class DamagedInputTest : public ::testing::TestWithParam<TDamage> {};

TEST_P(DamagedInputTest, LosesOnlyTheSectionsItTouches) {
    std::vector<uint8_t> packets = Packets(ThreeServices());
    ASSERT_GE(packets.size(), 8 * TsPacketSize);
    GetParam().Apply(packets);
    EXPECT_EQ(Read(packets), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedInputTest, ::testing::ValuesIn(Damages),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DamagedInput, ASectionWithAWrongCrcIsNotTrustedButTheNextVersionIs) {
    std::vector<uint8_t> bad =
        Packets({Section(0x4E, Onid, Tsid, 1, {Event(1, 20, 0, 60, "壊れ")}, 2)});
    bad[4 + 1 + 20] ^= 1; // inside the event loop
    TEpgInstance epg;
    Feed(epg, bad);
    EXPECT_TRUE(Services(epg).empty());
    Feed(epg, Packets({Section(0x4E, Onid, Tsid, 1, {Event(1, 20, 0, 60, "正しい")}, 2)}));
    EXPECT_EQ(Titles(epg, Onid, Tsid, 1), std::vector<std::string>{"正しい"});
}

// A section changed after it was built, with a CRC that fits again, in packets.
std::vector<uint8_t> Resealed(std::vector<uint8_t> section) {
    section.resize(section.size() - 4);
    AppendCrc(section);
    TTsPacketWriter writer(0x12);
    writer.AddSection(section);
    return writer.Finish();
}

TEST(DamagedInput, ImpossibleTimesAreReportedAsUnknown) {
    // Hour 25, a BCD digit A, and a duration of 60 minutes: all with a
    // correct CRC, as a broken multiplexer might send them.
    TEpgInstance epg;
    std::vector<TEitEventPlan> events = {Event(1, 20, 0, 60, "a"), Event(2, 20, 0, 60, "b"),
                                         Event(3, 20, 0, 60, "c")};
    std::vector<uint8_t> section = BuildEitSection(Section(0x4E, Onid, Tsid, 1, events));
    section[14 + 4] = 0x25;                 // event 1 start hour
    section[14 + EventSize + 5] = 0x5A;     // event 2 start minute
    section[14 + 2 * EventSize + 8] = 0x60; // event 3 duration minutes
    Feed(epg, Resealed(section));
    const auto copies = Events(epg, Onid, Tsid, 1);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0].Id, 3);
    EXPECT_TRUE(copies[0].StartValid);
    EXPECT_FALSE(copies[0].DurationValid);
    for (int i : {1, 2}) {
        EXPECT_FALSE(copies[size_t(i)].StartValid) << copies[size_t(i)].Id;
        EXPECT_TRUE(copies[size_t(i)].DurationValid);
    }
}

TEST(DamagedInput, DescriptorsAndEventLoopsThatRunPastTheSectionAreCut) {
    std::vector<uint8_t> section = BuildEitSection(
        Section(0x4E, Onid, Tsid, 1, {Event(1, 20, 0, 60, "a"), Event(2, 21, 0, 60, "b")}));
    // The second event's loop length claims more than the section holds; the
    // first event's descriptor claims more than its loop.
    section[14 + EventSize + 11] = 0xFF;
    section[14 + 12 + 1] = 0x30;
    TEpgInstance epg;
    Feed(epg, Resealed(section));
    const auto copies = Events(epg, Onid, Tsid, 1);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Id, 1);
    EXPECT_FALSE(copies[0].HasShortInfo);
}

TEST(DamagedInput, RandomPacketsOnTheEitPidsAreSurvived) {
    std::mt19937 random(12345);
    std::vector<uint8_t> packets(4000 * TsPacketSize);
    for (auto& b : packets)
        b = uint8_t(random());
    const uint16_t pids[] = {0x12, 0x26, 0x27};
    for (size_t n = 0; n < 4000; ++n) {
        uint8_t* p = PacketAt(packets, n);
        p[0] = 0x47;
        p[1] = uint8_t((p[1] & 0x40) | pids[n % 3] >> 8);
        p[2] = uint8_t(pids[n % 3]);
    }
    TEpgInstance epg;
    Feed(epg, packets);
    EXPECT_TRUE(Services(epg).empty());
    // Good data after the noise still arrives.
    Feed(epg, Packets(ThreeServices()));
    EXPECT_EQ(Services(epg), All);
}

TEST(DamagedInput, CallsWithoutWholePacketsOrResultPointersFail) {
    TEpgInstance epg;
    const std::vector<uint8_t> packets = Packets(ThreeServices());
    EXPECT_EQ(epg.AddPackets(packets.data(), 187), EpgFailed);
    EXPECT_EQ(epg.AddPackets(nullptr, 188), EpgFailed);
    EXPECT_EQ(epg.AddPackets(packets.data(), 0), EpgFailed);
    EXPECT_EQ(epg.AddPackets(packets.data(), uint32_t(packets.size())), EpgOk); // many at once
    uint32_t count = 7;
    const TEpgEventRecord* events = nullptr;
    EXPECT_EQ(epg.ServiceList(nullptr, nullptr), EpgFailed);
    EXPECT_EQ(epg.EventList(Onid, Tsid, 1, nullptr, &events), EpgFailed);
    EXPECT_EQ(epg.EventList(Onid, Tsid, 99, &count, &events), EpgFailed);
    EXPECT_EQ(count, 0u);
}

} // namespace

namespace {

TEST(Crc32Mpeg2, GivesTheCatalogueCheckValueAndZeroOverASealedSection) {
    const std::string check = "123456789";
    EXPECT_EQ(Crc32Mpeg2(reinterpret_cast<const uint8_t*>(check.data()), check.size()),
              0x0376E6E7u);
    // Every length, so each step width of the loop is met.
    std::vector<uint8_t> bytes;
    for (uint8_t n = 0; n < 40; ++n) {
        std::vector<uint8_t> sealed = bytes;
        AppendCrc(sealed);
        EXPECT_EQ(Crc32Mpeg2(sealed.data(), sealed.size()), 0u) << int(n);
        bytes.push_back(uint8_t(n * 37 + 11));
    }
}

} // namespace
