/*
 * Tests CHalvexa against TFakeTVTest, which records every request the plug-in sends through the
 * parameter block's callback and answers each one from its Answers map. The fixture initialises
 * the plug-in, and tests enable it through the fake's event path. Tests then deliver the
 * registered "Halvexa" window message with a command code in wParam, and check both the stored
 * result and the requests passed on to TVTest. TBlock opens the same named file mapping inside the
 * test process, so a test can write what the plug-in reads (a driver name, two ints) and read back
 * what it writes (the state record, the driver path). TearDown disables an enabled plug-in so the
 * next test finds the block's name free.
 */
#include <gtest/gtest.h>

#include "FakeTVTest.h"
#include "Halvexa.h"
#include "HalvexaButtons.h"

#include <cstring>
#include <string>

using namespace halvexa;

namespace {

// Quorvane's side of the shared block, mapped in the test's own process.
class TBlock {
  public:
    // A paging-file mapping under a name: if the plug-in has already created SharedBlockNameW,
    // Windows opens that existing object, so both views share the same bytes.
    TBlock() {
        map_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  static_cast<DWORD>(SharedBlockSize), SharedBlockNameW);
        view_ = static_cast<char*>(MapViewOfFile(map_, FILE_MAP_ALL_ACCESS, 0, 0, SharedBlockSize));
    }
    ~TBlock() {
        UnmapViewOfFile(view_);
        CloseHandle(map_);
    }
    // The handle is opened only to test whether the name exists and is closed at once. The name
    // disappears only after every holder, the plug-in included, has closed its handle.
    static bool Exists() {
        HANDLE map = OpenFileMappingW(FILE_MAP_READ, FALSE, SharedBlockNameW);
        if (map) CloseHandle(map);
        return map != nullptr;
    }
    // Copies the characters and the terminating NUL at two bytes each, the size of wchar_t on
    // Windows; "BonDriver_Y.dll" takes 15 characters, so 32 bytes.
    void WriteString(const std::wstring& text) {
        std::memcpy(view_, text.c_str(), (text.size() + 1) * 2);
    }
    // Reads from offset 0 up to the first NUL.
    std::wstring ReadString() const { return reinterpret_cast<const wchar_t*>(view_); }
    const char* View() const { return view_; }
    // Used either to leave no NUL anywhere in the block or to show which bytes the plug-in
    // overwrote.
    void Fill(char byte) { std::memset(view_, byte, SharedBlockSize); }
    // Two int32 values in native byte order at offsets 0 and 4, which is where CMD_SET_CHANNEL
    // reads the space and the channel.
    void WriteInts(int32_t a, int32_t b) {
        std::memcpy(view_, &a, 4);
        std::memcpy(view_ + 4, &b, 4);
    }

  private:
    HANDLE map_;
    char* view_;
};

class Halvexa : public testing::Test {
  protected:
    // The parameter block must be set before Initialize, because Initialize sends its
    // registrations through that block's callback.
    void SetUp() override {
        plugin.SetPluginParam(&tvtest.Param);
        ASSERT_TRUE(plugin.Initialize());
    }
    void TearDown() override {
        // A message callback is installed only while the plug-in is enabled, and disabling it also
        // unmaps the block; without this, the next test's TBlock::Exists check would fail.
        if (tvtest.MessageCallback) tvtest.Enable(false); // releases the block for the next test
    }
    // Clears the requests recorded during enabling, such as the SETWINDOWMESSAGECALLBACK install,
    // so a test sees only the requests its own Send calls cause.
    void Enable() {
        ASSERT_EQ(tvtest.Enable(true), TRUE);
        tvtest.Requests.clear();
    }
    // Fails the test if the plug-in does not handle the message, and returns the result the
    // plug-in stored; lParam defaults to 0.
    LRESULT Send(WPARAM code, LPARAM lParam = 0) {
        LRESULT result = 0;
        EXPECT_TRUE(tvtest.Deliver(halvexaMessage, code, lParam, result)) << "code " << code;
        return result;
    }

    CHalvexa plugin;
    TFakeTVTest tvtest;
    // RegisterWindowMessageW gives the same id for the same name across the session, so this is
    // the message id the plug-in listens for.
    const UINT halvexaMessage = RegisterWindowMessageW(L"Halvexa");
};

TEST(HalvexaInfo, DescribesItselfAsANormalPluginOfVersion13) {
    CHalvexa plugin;
    TVTest::PluginInfo info{};
    ASSERT_TRUE(plugin.GetPluginInfo(&info));
    EXPECT_EQ(plugin.GetVersion(), 13u);
    EXPECT_EQ(info.Type, 0u);
    EXPECT_EQ(info.Flags, 0u);
    EXPECT_STREQ(info.pszPluginName, L"Halvexa");
    EXPECT_STREQ(info.pszDescription, L"Android端末で操作可能に");
    EXPECT_NE(info.pszCopyright, nullptr);
}

// Initialize asks TVTest for exactly two things in this order, and it passes the plug-in itself as
// the event client data. A message callback appears only once the plug-in is enabled. The 32
// buttons are named ボタン1 to ボタン32, and the checks at each end show that the first 12 default to
// channel commands, 12 to 29 have no command, and 30 and 31 map to Fullscreen and Mute.
TEST_F(Halvexa, InitialisationRegistersTheControllerThenTheEventCallbackOnly) {
    EXPECT_EQ(tvtest.Messages(), (std::vector<UINT>{TVTest::MESSAGE_REGISTERCONTROLLER,
                                                    TVTest::MESSAGE_SETEVENTCALLBACK}));
    EXPECT_EQ(tvtest.EventClientData, &plugin);
    EXPECT_EQ(tvtest.MessageCallback, nullptr); // not enabled: TVTest answers the host itself

    const TVTest::ControllerInfo& c = *tvtest.Controller;
    EXPECT_EQ(c.Size, sizeof(TVTest::ControllerInfo));
    EXPECT_EQ(c.Flags, 0u);
    EXPECT_STREQ(c.pszName, L"Halvexa");
    EXPECT_STREQ(c.pszText, L"Halvexa");
    EXPECT_EQ(c.NumButtons, 32);
    EXPECT_EQ(c.pButtonList, ControllerButtons);
    EXPECT_EQ(c.pszIniFileName, nullptr);
    EXPECT_STREQ(c.pszSectionName, L"Halvexa");
    EXPECT_EQ(c.ControllerImageID, 0u);
    EXPECT_EQ(c.SelButtonsImageID, 0u);
    EXPECT_EQ(c.pTranslateMessage, nullptr);
    EXPECT_EQ(c.pClientData, nullptr);
    for (int i = 0; i < c.NumButtons; ++i) {
        const TVTest::ControllerButtonInfo& b = c.pButtonList[i];
        EXPECT_EQ(b.pszName, L"ボタン" + std::to_wstring(i + 1)) << i;
        // ORing the seven fields gives 0 only when every one of them is 0, so no button has an
        // image position.
        EXPECT_EQ(b.Left | b.Top | b.Width | b.Height | b.SelLeft | b.SelTop | b.Reserved, 0u) << i;
    }
    EXPECT_STREQ(c.pButtonList[0].pszDefaultCommand, L"Channel1");
    EXPECT_STREQ(c.pButtonList[11].pszDefaultCommand, L"Channel12");
    EXPECT_EQ(c.pButtonList[12].pszDefaultCommand, nullptr);
    EXPECT_EQ(c.pButtonList[29].pszDefaultCommand, nullptr);
    EXPECT_STREQ(c.pButtonList[30].pszDefaultCommand, L"Fullscreen");
    EXPECT_STREQ(c.pButtonList[31].pszDefaultCommand, L"Mute");
}

// When the controller registration is answered 0, Initialize logs this text and returns false
// without ever setting the event callback.
TEST(HalvexaInit, RefusedControllerIsLoggedAndFailsInitialisation) {
    CHalvexa plugin;
    TFakeTVTest tvtest;
    tvtest.Answers[TVTest::MESSAGE_REGISTERCONTROLLER] = 0;
    plugin.SetPluginParam(&tvtest.Param);
    EXPECT_FALSE(plugin.Initialize());
    ASSERT_EQ(tvtest.Messages(),
              (std::vector<UINT>{TVTest::MESSAGE_REGISTERCONTROLLER, TVTest::MESSAGE_ADDLOG}));
    EXPECT_EQ(tvtest.Requests[1].Text, L"コントローラを登録できません。");
    EXPECT_EQ(tvtest.EventCallback, nullptr);
}

// Any event the plug-in does not act on is answered 0; codes 1 and 13 are two such events.
TEST_F(Halvexa, EventsOtherThanEnablingAreAnswered0) {
    EXPECT_EQ(tvtest.EventCallback(1, 1, 0, tvtest.EventClientData), 0);
    EXPECT_EQ(tvtest.EventCallback(13, 0, 0, tvtest.EventClientData), 0);
}

// Two enable/disable rounds: each enabling creates the block, and the path command works at once;
// each disabling removes the block and the callback. The install requests alternate as a result:
// enabling passes a non-zero callback with the plug-in as user data, and disabling passes 0 and 0.
TEST_F(Halvexa, EachEnablingInstallsTheCallbackAndMapsTheBlockAnew) {
    ASSERT_FALSE(TBlock::Exists()) << "another holder of the block is running";
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(tvtest.Enable(true), TRUE);
        EXPECT_TRUE(TBlock::Exists());
        LRESULT result = 0;
        EXPECT_TRUE(tvtest.Deliver(halvexaMessage, CMD_GET_DRIVER_PATH, 0, result));
        EXPECT_EQ(result, static_cast<LRESULT>(tvtest.DriverPath.size()));

        ASSERT_EQ(tvtest.Enable(false), TRUE);
        EXPECT_FALSE(TBlock::Exists());
        EXPECT_EQ(tvtest.MessageCallback, nullptr);
    }
    std::vector<TRequest> installs;
    for (const TRequest& r : tvtest.Requests) {
        if (r.Message == TVTest::MESSAGE_SETWINDOWMESSAGECALLBACK) installs.push_back(r);
    }
    // Two rounds, each with one install and one removal, make 4 requests.
    ASSERT_EQ(installs.size(), 4u);
    for (size_t i = 0; i < installs.size(); ++i) {
        EXPECT_EQ(installs[i].Param1 != 0, i % 2 == 0) << i;
        EXPECT_EQ(installs[i].Param2, i % 2 == 0 ? reinterpret_cast<LPARAM>(&plugin) : 0) << i;
    }
}

// Deliver reports false for any other message, including another registered one, and nothing
// reaches TVTest.
TEST_F(Halvexa, OnlyTheHalvexaMessageIsHandled) {
    Enable();
    LRESULT result = 0;
    EXPECT_FALSE(tvtest.Deliver(WM_USER + 1, CMD_SET_VOLUME, 5, result));
    EXPECT_FALSE(tvtest.Deliver(RegisterWindowMessageW(L"TvtPlayRemocon"), 0, 0, result));
    EXPECT_TRUE(tvtest.Requests.empty());
}

struct TResultCase {
    WPARAM code;
    LRESULT tvtestAnswer;
    // The TVTest message the code is expected to send, if any.
    UINT request; // 0: nothing asked of TVTest
    LRESULT result;
};

class HalvexaResults : public Halvexa, public testing::WithParamInterface<TResultCase> {};

// Sets TVTest's answer for the forwarded request, then sends the code with lParam 3 while the
// block holds a valid driver name. It checks the result and checks that exactly that one request
// was made. Traced: CMD_CLOSE answered 7 gives 1, while CMD_GET_DRIVER_PATH answered 300 gives 300
// unchanged. Codes 0 and 8 ask nothing and answer 0.
TEST_P(HalvexaResults, AnswerFollowsTVTest) {
    const TResultCase& c = GetParam();
    if (c.request) tvtest.Answers[c.request] = c.tvtestAnswer;
    Enable();
    TBlock block;
    block.WriteString(L"BonDriver_Y.dll");
    EXPECT_EQ(Send(c.code, 3), c.result);
    EXPECT_EQ(tvtest.Messages(), c.request ? std::vector<UINT>{c.request} : std::vector<UINT>{});
}

INSTANTIATE_TEST_SUITE_P(
    Codes, HalvexaResults,
    testing::Values(TResultCase{CMD_BUTTON_DOWN, 1, TVTest::MESSAGE_ONCONTROLLERBUTTONDOWN, 1},
                    TResultCase{CMD_BUTTON_DOWN, 0, TVTest::MESSAGE_ONCONTROLLERBUTTONDOWN, 0},
                    TResultCase{CMD_CLOSE, 1, TVTest::MESSAGE_CLOSE, 1},
                    TResultCase{CMD_CLOSE, 7, TVTest::MESSAGE_CLOSE, 1},
                    TResultCase{CMD_CLOSE, 0, TVTest::MESSAGE_CLOSE, 0},
                    TResultCase{CMD_SET_DRIVER, 1, TVTest::MESSAGE_SETDRIVERNAME, 1},
                    TResultCase{CMD_SET_DRIVER, 0, TVTest::MESSAGE_SETDRIVERNAME, 0},
                    TResultCase{CMD_GET_DRIVER_PATH, 300, TVTest::MESSAGE_GETDRIVERFULLPATHNAME,
                                300},
                    TResultCase{CMD_GET_DRIVER_PATH, 0, TVTest::MESSAGE_GETDRIVERFULLPATHNAME, 0},
                    TResultCase{CMD_SET_CHANNEL, 1, TVTest::MESSAGE_SETCHANNEL, 1},
                    TResultCase{CMD_SET_CHANNEL, 0, TVTest::MESSAGE_SETCHANNEL, 0},
                    TResultCase{CMD_SET_VOLUME, 1, TVTest::MESSAGE_SETVOLUME, 1},
                    TResultCase{CMD_SET_VOLUME, 0, TVTest::MESSAGE_SETVOLUME, 0},
                    TResultCase{0, 0, 0, 0}, TResultCase{8, 0, 0, 0}));

// The state record: each part from its own message, the name cut to fit,
// and the service id kept only while the channel file's service is watched.
struct TStateCase {
    // The answers given for GETVOLUME, GETFULLSCREEN, GETCURRENTCHANNELINFO and GETSERVICE,
    // followed by the fields the record is expected to hold.
    LRESULT volume, fullScreen, channelKnown, watched;
    int32_t volumeOut, mutedOut, fullScreenOut, spaceOut, channelOut, serviceOut;
};

class HalvexaState : public Halvexa, public testing::WithParamInterface<TStateCase> {};

// The fake copies Channel into the plug-in's request. Its name is 64 'あ' with no NUL, so the
// record's name must be cut to 63 characters and terminated. Filling the block with 0x5A first
// makes any field the plug-in leaves unwritten fail.
TEST_P(HalvexaState, OneRecordFromMessages4_6_25_29) {
    const TStateCase& c = GetParam();
    tvtest.Answers[TVTest::MESSAGE_GETVOLUME] = c.volume;
    tvtest.Answers[TVTest::MESSAGE_GETFULLSCREEN] = c.fullScreen;
    tvtest.Answers[TVTest::MESSAGE_GETCURRENTCHANNELINFO] = c.channelKnown;
    tvtest.Answers[TVTest::MESSAGE_GETSERVICE] = c.watched;
    tvtest.Channel.Space = 2;
    tvtest.Channel.Channel = 13;
    tvtest.Channel.NetworkID = 7;
    tvtest.Channel.TransportStreamID = 24608;
    tvtest.Channel.ServiceIndex = 1;
    tvtest.Channel.ServiceID = 211;
    for (size_t i = 0; i < 64; ++i) // no NUL in TVTest's record
        tvtest.Channel.szChannelName[i] = L'あ';
    Enable();
    TBlock block;
    block.Fill('\x5A');
    ASSERT_EQ(Send(CMD_GET_STATE), 1);

    ViewerStateRecord r;
    std::memcpy(&r, block.View(), sizeof r);
    EXPECT_EQ(r.Size, sizeof r);
    EXPECT_EQ(r.Volume, c.volumeOut);
    EXPECT_EQ(r.Muted, c.mutedOut);
    EXPECT_EQ(r.FullScreen, c.fullScreenOut);
    EXPECT_EQ(r.Space, c.spaceOut);
    EXPECT_EQ(r.Channel, c.channelOut);
    EXPECT_EQ(r.ServiceId, c.serviceOut);
    if (c.channelKnown) {
        EXPECT_EQ(r.NetworkId, 7);
        EXPECT_EQ(r.TransportStreamId, 24608);
        EXPECT_EQ(std::u16string(r.ChannelName), std::u16string(63, u'あ'));
    } else {
        EXPECT_EQ(r.ChannelName[0], u'\0');
    }
    // DriverPath holds 16-bit characters, which are the same size as wchar_t on Windows, and it
    // comes from the GETDRIVERFULLPATHNAME answer.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(r.DriverPath)), tvtest.DriverPath);
    // TvtPlay does not answer here (no window): no playback.
    EXPECT_EQ(r.TvtPlay, 0);
    EXPECT_EQ(r.Duration, 0);
}

// Traced: MAKELONG(80, 1) splits into Volume 80 and Muted 1. A GETSERVICE answer of 1 or -1 keeps
// ServiceId 211, while an answer of 0 gives ServiceId 0. When channel info is answered 0, Space
// and Channel become -1 and ServiceId becomes 0, even if GETSERVICE answers 1.
INSTANTIATE_TEST_SUITE_P(Answers, HalvexaState,
                         testing::Values(TStateCase{MAKELONG(35, 0), 0, 1, 1, 35, 0, 0, 2, 13, 211},
                                         TStateCase{MAKELONG(80, 1), 1, 1, -1, 80, 1, 1, 2, 13,
                                                    211},
                                         TStateCase{MAKELONG(100, 0), 0, 1, 0, 100, 0, 0, 2, 13, 0},
                                         TStateCase{0, 0, 0, 1, 0, 0, 0, -1, -1, 0}));

// The request's string is the controller name registered in Initialize, and the button index
// passes through as Param2 unchanged.
TEST_F(Halvexa, ButtonDownNamesTheControllerAndPassesTheIndex) {
    Enable();
    Send(CMD_BUTTON_DOWN, 30);
    ASSERT_EQ(tvtest.Requests.size(), 1u);
    EXPECT_EQ(tvtest.Requests[0].Text, L"Halvexa");
    EXPECT_EQ(tvtest.Requests[0].Param2, 30);
}

// Both requests point at offset 0 of the plug-in's own view. SETDRIVERNAME reads the name from
// there, and GETDRIVERFULLPATHNAME is given a length of 260 and writes the path there, which is
// why the test's own view reads that path back.
TEST_F(Halvexa, DriverRequestsPassTheBlockItself) {
    Enable();
    TBlock block;
    block.WriteString(L"BonDriver_Y.dll");
    Send(CMD_SET_DRIVER);
    Send(CMD_GET_DRIVER_PATH);
    ASSERT_EQ(tvtest.Requests.size(), 2u);
    EXPECT_EQ(tvtest.Requests[0].Text, L"BonDriver_Y.dll");
    EXPECT_EQ(tvtest.Requests[1].Param2, 260);
    EXPECT_EQ(tvtest.Requests[0].Param1,
              tvtest.Requests[1].Param1); // offset 0 of the plug-in's view
    EXPECT_EQ(block.ReadString(), tvtest.DriverPath);
}

struct TChannelCase {
    int32_t space, channel;
    // Traced: 65537 is 0x10001, giving 1; 0x7FFF0003 gives 3; and -1 gives 0xFFFF.
    LPARAM channelParam; // TVTest's second argument: channel's low 16 bits, service id 0
};

class HalvexaChannels : public Halvexa, public testing::WithParamInterface<TChannelCase> {};

// The space passes through as Param1; only the channel is cut to 16 bits.
TEST_P(HalvexaChannels, SetChannelTakesTheLow16BitsOfTheChannel) {
    Enable();
    TBlock block;
    block.WriteInts(GetParam().space, GetParam().channel);
    Send(CMD_SET_CHANNEL);
    ASSERT_EQ(tvtest.Requests.size(), 1u);
    EXPECT_EQ(tvtest.Requests[0].Param1, GetParam().space);
    EXPECT_EQ(tvtest.Requests[0].Param2, GetParam().channelParam);
}

INSTANTIATE_TEST_SUITE_P(Blocks, HalvexaChannels,
                         testing::Values(TChannelCase{1, 65537, 1}, TChannelCase{0, 12, 12},
                                         TChannelCase{2, 0x7FFF0003, 3},
                                         TChannelCase{1, -1, 0xFFFF}));

// The volume comes straight from lParam, not from the block.
TEST_F(Halvexa, VolumePassesLParamUnchanged) {
    Enable();
    Send(CMD_SET_VOLUME, 77);
    ASSERT_EQ(tvtest.Requests.size(), 1u);
    EXPECT_EQ(tvtest.Requests[0].Param1, 77);
    EXPECT_EQ(tvtest.Requests[0].Param2, 0);
}

// With no NUL anywhere in the block, the name is refused: the answer is 0 and nothing is asked of
// TVTest.
TEST_F(Halvexa, DriverNameWithoutItsNulIsNotPassedOn) {
    Enable();
    TBlock block;
    block.Fill('A'); // no NUL up to the block's end
    EXPECT_EQ(Send(CMD_SET_DRIVER), 0);
    EXPECT_TRUE(tvtest.Requests.empty());
}

// Another object under the block's name keeps the plug-in from the block.
TEST_F(Halvexa, WithoutTheBlockCodes3To5Answer0AndTheRestWork) {
    // An event object that already holds the name keeps the plug-in's file mapping from being
    // created under it. Codes 3 to 5 then answer 0 without asking TVTest, while volume and close
    // are still forwarded.
    HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, SharedBlockNameW);
    ASSERT_NE(squatter, nullptr);
    Enable();
    EXPECT_EQ(Send(CMD_SET_DRIVER), 0);
    EXPECT_EQ(Send(CMD_GET_DRIVER_PATH), 0);
    EXPECT_EQ(Send(CMD_SET_CHANNEL), 0);
    EXPECT_TRUE(tvtest.Requests.empty());
    EXPECT_EQ(Send(CMD_SET_VOLUME, 10), 1);
    EXPECT_EQ(Send(CMD_CLOSE), 1);
    CloseHandle(squatter);

    // The next enabling tries again.
    ASSERT_EQ(tvtest.Enable(false), TRUE);
    Enable();
    EXPECT_EQ(Send(CMD_GET_DRIVER_PATH), static_cast<LRESULT>(tvtest.DriverPath.size()));
}

} // namespace
