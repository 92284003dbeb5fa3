// Extended event descriptors: through the generator into the library's
// extended-info record, and hand-made loops for what the generator never
// writes (descriptors out of order, damaged lengths).
#include <gtest/gtest.h>

#include "EpgTestData.h"
#include "epglib/EitSection.h"

using namespace qv;
using namespace qvtest;

namespace {

constexpr uint16_t Onid = 4, Tsid = 16625, Sid = 101;

// AppendExtendedEventText appends to the string it is given; starting from "before" and checking
// it survives shows the earlier text is untouched, and only the appended part is returned.
std::string Extended(const std::vector<uint8_t>& loop) {
    std::u16string text = u"before";
    AppendExtendedEventText(loop.data(), loop.size(), text);
    EXPECT_EQ(text.substr(0, 6), u"before");
    return Utf16ToUtf8(text.substr(6));
}

// One descriptor: its number and last number, "jpn", the items, the text.
std::vector<uint8_t> Descriptor(int number, int last, const std::vector<uint8_t>& items,
                                const std::vector<uint8_t>& text = {}) {
    // The length byte counts what follows it: the number byte, three language bytes and the two
    // length bytes make the 6, plus items and text; the number sits in the high four bits, the
    // last number in the low.
    std::vector<uint8_t> d = {0x4E,
                              uint8_t(6 + items.size() + text.size()),
                              uint8_t(number << 4 | last),
                              'j',
                              'p',
                              'n',
                              uint8_t(items.size())};
    // Items go in as given: a description length and bytes, then an item length and bytes; an
    // empty description continues the previous item's text.
    d.insert(d.end(), items.begin(), items.end());
    d.push_back(uint8_t(text.size()));
    d.insert(d.end(), text.begin(), text.end());
    return d;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ExtendedEvent, ItemsOfSeveralDescriptorsArriveThroughTheRecord) {
    TEitEventPlan drama = Event(7, 21, 0, 3240, "[新]ドラマ「港の灯」");
    drama.Text = u"山﨑と髙橋の物語";
    std::u16string story;
    for (int i = 0; i < 40; ++i) // some 600 bytes: three descriptors
        story += u"港町で暮らす二人の日々を描く。";
    // The first item is long enough to be split over several descriptors; the expected text puts
    // CRLF between each description and its item and between items.
    drama.Items = {{u"番組内容", story}, {u"出演者", u"山﨑太郎 髙橋花子 ㈱劇団Ⅱ"}};
    TEitEventPlan plain = Event(8, 22, 0, 600, "ニュース");
    TEpgInstance epg;
    Feed(epg, Packets({Section(0x50, Onid, Tsid, Sid, {drama, plain})}));
    const auto events = Events(epg, Onid, Tsid, Sid);
    ASSERT_EQ(events.size(), 2u);
    // The short event text arrives apart from the extended text.
    EXPECT_EQ(events[0].Text, "山﨑と髙橋の物語");
    EXPECT_TRUE(events[0].HasExtended);
    EXPECT_EQ(events[0].Extended,
              "番組内容\r\n" + Utf16ToUtf8(story) + "\r\n出演者\r\n山﨑太郎 髙橋花子 ㈱劇団Ⅱ");
    // An event without items has no extended record at all.
    EXPECT_FALSE(events[1].HasExtended);
}

// One hand-made descriptor loop and the text expected from it.
struct TLoopCase {
    const char* What;
    std::vector<uint8_t> Loop;
    const char* Expected;
};

// 「番組」 is 0x48 0x56 0x41 0x48 in the kanji set; あ is 0xA2.
const TLoopCase LoopCases[] = {
    {"descriptors by their numbers, not their order",
     Join({Descriptor(1, 1, {0, 1, 0xA4}), Descriptor(0, 1, {2, 0x48, 0x56, 1, 0xA2})}),
     "番\r\nあい"},
    {"a kanji split between two descriptors",
     Join({Descriptor(0, 1, {2, 0x48, 0x56, 2, 0xA2, 0x41}), Descriptor(1, 1, {0, 1, 0x48})}),
     "番\r\nあ組"},
    {"items apart, then the plain text",
     Descriptor(0, 0, {2, 0x48, 0x56, 1, 0xA2, 2, 0x41, 0x48, 1, 0xA4}, {0xA6}),
     "番\r\nあ\r\n組\r\nい\r\nう"},
    {"other descriptors between them are passed over",
     Join({Descriptor(0, 1, {2, 0x48, 0x56, 1, 0xA2}),
           {0x54, 2, 0x30, 0x00},
           Descriptor(1, 1, {0, 1, 0xA4})}),
     "番\r\nあい"},
    {"an item running past its descriptor is cut there", Descriptor(0, 0, {2, 0x48, 0x56, 9, 0xA2}),
     "番\r\nあ"},
    {"items length past the descriptor", {0x4E, 8, 0x00, 'j', 'p', 'n', 200, 0, 1, 0xA2}, "あ"},
    {"a descriptor too short for its header", {0x4E, 3, 0x00, 'j', 'p'}, ""},
    {"a descriptor running past the loop", {0x4E, 40, 0x00, 'j', 'p', 'n', 0, 0}, ""},
};

class ExtendedLoopTest : public ::testing::TestWithParam<TLoopCase> {};

TEST_P(ExtendedLoopTest, Reads) {
    EXPECT_EQ(Extended(GetParam().Loop), GetParam().Expected);
}

// Cases are named by their index, as their descriptions are no valid test names.
INSTANTIATE_TEST_SUITE_P(Cases, ExtendedLoopTest, ::testing::ValuesIn(LoopCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
