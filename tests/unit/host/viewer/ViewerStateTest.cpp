// The state record as the host reads it from the shared block: the layout
// both bitnesses share, and what the host makes of records it cannot trust.
#include "host/viewer/ViewerState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "protocol/HalvexaProtocol.h"

namespace {

using namespace qv;
using halvexa::ViewerStateRecord;

// A record every check accepts: Size is the full record, and each u"" literal is copied with its
// NUL, since sizeof counts it.
ViewerStateRecord GoodRecord() {
    ViewerStateRecord r{};
    r.Size = sizeof r;
    r.Volume = 35;
    r.Muted = 1;
    r.FullScreen = 1;
    r.Space = 0;
    r.Channel = 14;
    r.ServiceId = 1024;
    r.NetworkId = 32736;
    r.TransportStreamId = 32736;
    std::memcpy(r.ChannelName, u"ＮＨＫ総合", sizeof u"ＮＨＫ総合");
    std::memcpy(r.DriverPath, u"C:\\TV\\BonDriver_T.dll", sizeof u"C:\\TV\\BonDriver_T.dll");
    return r;
}

// A buffer larger than the record keeps zeros after it; a smaller one holds only the record's
// first bytes.
std::vector<uint8_t> Bytes(const ViewerStateRecord& r, size_t size = sizeof(ViewerStateRecord)) {
    std::vector<uint8_t> bytes(size);
    std::memcpy(bytes.data(), &r, std::min(size, sizeof r));
    return bytes;
}

TEST(ViewerStateTest, TheRecordOfTheProtocolIsReadAsItWasWritten) {
    // The record sits at the start of a block of the protocol's full size.
    const std::vector<uint8_t> bytes = Bytes(GoodRecord(), halvexa::SharedBlockSize);
    const std::optional<TViewerState> s = DecodeViewerState(bytes.data(), bytes.size());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Volume, 35);
    EXPECT_TRUE(s->Muted);
    EXPECT_TRUE(s->FullScreen);
    EXPECT_TRUE(s->ChannelKnown);
    EXPECT_EQ(s->Space, 0);
    EXPECT_EQ(s->Channel, 14);
    EXPECT_EQ(s->ServiceId, 1024);
    EXPECT_EQ(s->NetworkId, 32736);
    EXPECT_EQ(s->TransportStreamId, 32736);
    EXPECT_EQ(s->ChannelName, "ＮＨＫ総合");
    EXPECT_EQ(s->DriverPath, "C:\\TV\\BonDriver_T.dll");
    EXPECT_FALSE(s->TvtPlay);
}

// One change each to a good record, and what the host reads then.
TEST(ViewerStateTest, RecordsItCannotTrustAreRefusedOrBroughtIntoRange) {
    // Each case changes a fresh good record; accepted says whether decoding gives a value, and
    // check, where set, runs on it. Size 40 is refused, while 4096 is accepted though the buffer
    // holds only the known record.
    struct Case {
        const char* what;
        void (*change)(ViewerStateRecord&);
        bool accepted;
        void (*check)(const TViewerState&);
    } cases[] = {
        {"a shorter record of another build", [](ViewerStateRecord& r) { r.Size = 40; }, false,
         nullptr},
        {"a longer record of a newer build", [](ViewerStateRecord& r) { r.Size = 4096; }, true,
         [](const TViewerState& s) { EXPECT_EQ(s.Volume, 35); }},
        {"volume above 100", [](ViewerStateRecord& r) { r.Volume = 250; }, true,
         [](const TViewerState& s) { EXPECT_EQ(s.Volume, 100); }},
        {"negative volume", [](ViewerStateRecord& r) { r.Volume = -5; }, true,
         [](const TViewerState& s) { EXPECT_EQ(s.Volume, 0); }},
        {"no channel", [](ViewerStateRecord& r) { r.Space = -1; }, true,
         [](const TViewerState& s) {
             // A space of -1 makes the channel unknown and reports -1 though the record still
             // holds 14.
             EXPECT_FALSE(s.ChannelKnown);
             EXPECT_EQ(s.Channel, -1);
         }},
        {"ids outside 16 bits",
         [](ViewerStateRecord& r) {
             r.ServiceId = 70000;
             r.NetworkId = -1;
         },
         true,
         [](const TViewerState& s) {
             // Values outside 0 to 65535 read as 0 rather than wrapping: 70000 does not become
             // 4464.
             EXPECT_EQ(s.ServiceId, 0);
             EXPECT_EQ(s.NetworkId, 0);
         }},
        {"a name without its NUL",
         [](ViewerStateRecord& r) {
             // The name fills all 64 units with no NUL; decoding stops at the array's end, and
             // each of these characters takes 3 UTF-8 bytes, 192.
             for (char16_t& c : r.ChannelName)
                 c = u'局';
         },
         true, [](const TViewerState& s) { EXPECT_EQ(s.ChannelName.size(), 64u * 3); }},
        {"a driver path without its NUL",
         [](ViewerStateRecord& r) {
             // Likewise the path is read up to its 260th unit.
             for (char16_t& c : r.DriverPath)
                 c = u'x';
         },
         true, [](const TViewerState& s) { EXPECT_EQ(s.DriverPath, std::string(260, 'x')); }},
        {"an unpaired surrogate in the name",
         [](ViewerStateRecord& r) {
             // A high surrogate with nothing after it becomes U+FFFD, EF BF BD in UTF-8.
             r.ChannelName[0] = 0xD800;
             r.ChannelName[1] = 0;
         },
         true, [](const TViewerState& s) { EXPECT_EQ(s.ChannelName, "\xEF\xBF\xBD"); }},
        {"TvtPlay playing",
         [](ViewerStateRecord& r) {
             r.TvtPlay = 1;
             r.Duration = 3600000;
             r.Position = 120000;
         },
         true,
         [](const TViewerState& s) {
             EXPECT_TRUE(s.TvtPlay);
             EXPECT_EQ(s.Duration, 3600000);
             EXPECT_EQ(s.Position, 120000);
         }},
        {"a position past the end",
         [](ViewerStateRecord& r) {
             // A position past the duration is brought down to it: 5000 becomes 1000.
             r.TvtPlay = 1;
             r.Duration = 1000;
             r.Position = 5000;
         },
         true, [](const TViewerState& s) { EXPECT_EQ(s.Position, 1000); }},
        {"playback numbers without TvtPlay",
         [](ViewerStateRecord& r) {
             // Without the TvtPlay flag the playback numbers are not taken: Duration reads 0.
             r.Duration = 1000;
             r.Position = 5;
         },
         true, [](const TViewerState& s) { EXPECT_EQ(s.Duration, 0); }},
    };
    for (const Case& c : cases) {
        ViewerStateRecord r = GoodRecord();
        c.change(r);
        const std::vector<uint8_t> bytes = Bytes(r);
        const std::optional<TViewerState> s = DecodeViewerState(bytes.data(), bytes.size());
        ASSERT_EQ(s.has_value(), c.accepted) << c.what;
        if (s && c.check) {
            SCOPED_TRACE(c.what);
            c.check(*s);
        }
    }
}

// One byte short of the record is refused though Size claims the whole record, and so is a null
// pointer of length 0.
TEST(ViewerStateTest, ABlockShorterThanTheRecordIsRefused) {
    const std::vector<uint8_t> bytes = Bytes(GoodRecord(), sizeof(ViewerStateRecord) - 1);
    EXPECT_FALSE(DecodeViewerState(bytes.data(), bytes.size()));
    EXPECT_FALSE(DecodeViewerState(nullptr, 0));
}

} // namespace
