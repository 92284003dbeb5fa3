// The browser remote's API through the command handler's dispatch, against a
// fake TVTest, a fake guide and recorded PC actions: the JSON of the state,
// the truthful answers of select and button, and the errors.
#include "host/app/WebApi.h"

#include <gtest/gtest.h>

#include "FakeViewer.h"
#include "host/app/CommandHandler.h"
#include "host/app/LastError.h"
#include "host/app/WebState.h"
#include "host/net/HttpConnection.h"
#include "host/net/HttpRequestParser.h"

namespace {

using namespace qv;
using namespace qvtest;
using Lines = std::vector<std::string>;

// Every list text is empty, and a row maps to the position with the same number.
class TNoLists : public IListReplies {
  public:
    std::string GetChannelListText(int32_t) override { return {}; }
    std::string GetFileListText(int32_t) override { return {}; }
    int32_t ChannelPositionOfRow(int32_t row) override { return row; }
    std::string FilePathOfRow(int32_t) override { return {}; }
};

// Places the programme on one fixed day. The end is the start plus the given minutes, so (21, 0,
// 54) ends at 21:54, the "end" that the JSON shows.
TEPGInfo Programme(int hour, int minute, int minutes, const std::string& title) {
    TEPGInfo info;
    info.FStartTime = EncodeLocalTime(2026, 12, 17, hour, minute, 0, 0);
    info.FEndTime = info.FStartTime + minutes * MSecsPerMinute;
    info.FTitle = title;
    return info;
}

// Every channel of the catalogue, the even positions with programmes.
class TFakeGuide : public IChannelGuide {
  public:
    explicit TFakeGuide(const IDriverCatalogue& catalogue) : FCatalogue(catalogue) {}
    // The quotes in the first title make every JSON answer that carries it show them escaped as
    // \".
    TProgrammePair Pair{Programme(21, 0, 54, "ニュース\"特集\""), Programme(21, 54, 6, "天気")};
    Lines Asked;

    std::vector<TChannelRow> ChannelRows(int32_t kind) override {
        std::vector<TChannelRow> rows;
        // The loop stops at the first position for which the catalogue returns null. Odd positions
        // get an empty pair, which appears as null programmes for B1.
        for (int32_t i = 0; const TChannelInfo* c = FCatalogue.GetChannel(kind, i); ++i)
            rows.push_back({i, c, i % 2 == 0 ? Pair : TProgrammePair{}});
        return rows;
    }
    // Records the ids and the hide flag so a test can check which service the state asked about.
    // It returns the same pair for any service.
    TProgrammePair Programmes(int32_t sid, int32_t nid, int32_t tsid, bool hide) override {
        Asked.push_back(std::to_string(sid) + "/" + std::to_string(nid) + "/" +
                        std::to_string(tsid) + (hide ? " hide" : ""));
        return Pair;
    }

  private:
    const IDriverCatalogue& FCatalogue;
};

// The three actions that report success return Starts, so setting it false makes the launch and
// both actions fail.
class TFakeActions : public IHostActions {
  public:
    Lines Calls;
    bool Starts = true;
    void PostPowerButton() override { Calls.push_back("post power"); }
    void PostTimerButton(TWindow viewer) override {
        Calls.push_back("post timer " + std::to_string(viewer));
    }
    void MonitorOn() override { Calls.push_back("monitor on"); }
    bool LaunchViewer() override { return Record("launch"); }
    bool RunPowerOffAction() override { return Record("power-off action"); }
    bool RunTimerAction() override { return Record("timer action"); }

  private:
    bool Record(const std::string& call) {
        Calls.push_back(call);
        return Starts;
    }
};

class WebApiTest : public ::testing::Test {
  protected:
    // Kind 0 gets T0 to T2 with channel numbers 12 to 14 and service ids 1022 to 1024. Kind 1 gets
    // B0 to B2 numbered 0 to 2, with no service id set. The last error lives beyond a single test,
    // so it is cleared here.
    void SetUp() override {
        FCatalogue.AddDriver("C:\\TV\\BonDriver_T.dll", 0, -1, -1);
        FCatalogue.AddDriver("C:\\TV\\BonDriver_S.dll", -1, 0, 1);
        for (int32_t i = 0; i < 3; ++i) {
            FCatalogue.AddChannel(0, "T" + std::to_string(i), 12 + i);
            FCatalogue.Channels[0].back().FServiceID = 1022 + i;
            FCatalogue.AddChannel(1, "B" + std::to_string(i), i);
        }
        FCatalogue.Channels[0][2].FName = "東京 \"MX\" \\1";
        FPlatform.DriverPath = "C:\\TV\\BonDriver_T.dll";
        FHandler.SetWebApi(&FApi);
        // Both sources are read at each request, so a test can change FLayout or FTimer between
        // calls.
        FApi.SetPowerActionSource([this] { return FLayout; });
        FApi.SetTimerSource([this] { return FTimer; });
        ClearLastError(ViewerLaunchFailedText);
    }
    void StartViewer() {
        // Window 20 is the one that the timer button is later posted to ("post timer 20").
        FPlatform.AddViewerWindow(20, 7);
        FBridge.Record().SetProcessId(7); // as if launched: no watch thread
    }
    // The head ends with a blank line, and each extra header line must end in CRLF. The response
    // comes from the handler that SetWebApi connected to FApi.
    THttpResponse Call(const std::string& target, const std::string& headerLines = "") {
        THttpRequest request;
        std::string raw = "GET " + target + " HTTP/1.1\r\n" + headerLines + "\r\n";
        EXPECT_EQ(ParseRequestHead(raw, request).Status, THeadStatus::Complete) << target;
        return HandleRequest(request, [this](const THttpRequest& q, THttpResponse& r) {
            FHandler.HTTPServerCommandGet(q, r);
        });
    }

    // Members are built in declaration order, and the bridge, guide, API and handler hold
    // references to members declared before them, so this order must be kept.
    TFakeViewerPlatform FPlatform;
    TFakeCatalogue FCatalogue;
    TViewerBridge FBridge{FPlatform, FCatalogue};
    TNoLists FLists;
    TFakeGuide FGuide{FCatalogue};
    TFakeActions FActions;
    TWebApi FApi{FBridge, FCatalogue, FGuide, FActions};
    TCommandHandler FHandler{FBridge, FLists, FActions};
    // The first code is the power-off action, reported as "shutdown" when TVTest is not running.
    // The second is the timer action.
    TPowerActions FLayout{POWER_SHUTDOWN, POWER_NONE};
    // Empty means no timer and gives "timerMinutes":null.
    std::optional<int32_t> FTimer;
};

// Returns the first header whose name matches exactly, case included, or an empty string when
// there is none.
std::string Header(const THttpResponse& r, const std::string& name) {
    for (const auto& [n, v] : r.Headers)
        if (n == name) return v;
    return {};
}

// The timer minutes and the power action are still reported while every field that needs TVTest is
// null.
TEST_F(WebApiTest, WithoutTVTestEveryViewerFieldIsNull) {
    FTimer = 30;
    const THttpResponse r = Call("/web/api/state");
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.ContentType, "application/json; charset=utf-8");
    EXPECT_EQ(Header(r, "Cache-Control"), "no-store");
    EXPECT_EQ(r.Body, R"({"viewer":false,"channel":null,"programme":null,"next":null,)"
                      R"("volume":null,"muted":null,"fullScreen":null,"timerMinutes":30,)"
                      R"("playback":null,"powerAction":"shutdown","lastError":null})");
}

// Channel 13 with service 1023 matches kind 0 position 1, T1. The guide is asked exactly once,
// without hide. Muted 1 becomes true. While TVTest runs, the power action reads "closeViewer".
TEST_F(WebApiTest, TheStateTellsTheChannelOfTheCatalogueWithItsProgrammes) {
    StartViewer();
    FPlatform.State.Volume = 35;
    FPlatform.State.Muted = 1;
    FPlatform.State.Channel = 13;
    FPlatform.State.ServiceId = 1023;
    FPlatform.State.TvtPlay = 1;
    FPlatform.State.Duration = 3600000;
    FPlatform.State.Position = 120000;
    const THttpResponse r = Call("/web/api/state");
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body,
              R"({"viewer":true,"channel":{"kind":0,"position":1,"name":"T1","serviceId":1023,)"
              R"("networkId":32736,"transportStreamId":32736},)"
              R"("programme":{"start":"21:00","end":"21:54","title":"ニュース\"特集\""},)"
              R"("next":{"start":"21:54","end":"22:00","title":"天気"},)"
              R"("volume":35,"muted":true,"fullScreen":false,"timerMinutes":null,)"
              R"("playback":{"duration":3600000,"position":120000},)"
              R"("powerAction":"closeViewer","lastError":null})");
    EXPECT_EQ(FGuide.Asked, Lines{"1023/32736/32736"});
}

// Channel 14 with service 1024 is position 2, whose name holds quotes and a backslash that must be
// escaped.
TEST_F(WebApiTest, NamesAreEscapedAndAnUnlistedChannelKeepsTVTestsName) {
    StartViewer();
    FPlatform.State.Channel = 14; // "東京 \"MX\" \\1"
    FPlatform.State.ServiceId = 1024;
    EXPECT_NE(Call("/web/api/state").Body.find(R"("kind":0,"position":2,"name":"東京 \"MX\" \\1")"),
              std::string::npos);

    // A channel missing from the catalogue gets null kind and position and keeps TVTest's UTF-16
    // name, with its newline escaped as \n. sizeof includes the terminating null.
    FPlatform.State.Channel = 40; // not in the catalogue
    std::memcpy(FPlatform.State.ChannelName, u"局\"A\"\n", sizeof u"局\"A\"\n");
    EXPECT_NE(Call("/web/api/state").Body.find(R"("kind":null,"position":null,"name":"局\"A\"\n")"),
              std::string::npos);
}

// When the plug-in does not answer the state command, the state reports no viewer and nulls, yet
// it still shows the recorded error. That error is cleared at the end so it cannot reach later
// tests.
TEST_F(WebApiTest, APlugInThatPredatesTheStateCommandLeavesTheStateUnknown) {
    StartViewer();
    FPlatform.PluginAnswersState = false;
    RecordLastError(ViewerLaunchFailedText);
    const std::string body = Call("/web/api/state").Body;
    EXPECT_EQ(body, R"({"viewer":false,"channel":null,"programme":null,"next":null,)"
                    R"("volume":null,"muted":null,"fullScreen":null,"timerMinutes":null,)"
                    R"("playback":null,"powerAction":"closeViewer",)"
                    R"("lastError":"TVTestを起動できませんでした"})");
    ClearLastError(ViewerLaunchFailedText);
}

// Positions 0 and 2 carry programmes and position 1 has none, following TFakeGuide. The service
// ids are 0 because SetUp gave the kind-1 channels none.
TEST_F(WebApiTest, ChannelsListTheCatalogueWithPositionsAndProgrammes) {
    const THttpResponse r = Call("/web/api/channels?kind=1");
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, R"({"kind":1,"channels":[)"
                      R"({"position":0,"name":"B0","serviceId":0,)"
                      R"("programme":{"start":"21:00","end":"21:54","title":"ニュース\"特集\""},)"
                      R"("next":{"start":"21:54","end":"22:00","title":"天気"}},)"
                      R"({"position":1,"name":"B1","serviceId":0,"programme":null,"next":null},)"
                      R"({"position":2,"name":"B2","serviceId":0,)"
                      R"("programme":{"start":"21:00","end":"21:54","title":"ニュース\"特集\""},)"
                      R"("next":{"start":"21:54","end":"22:00","title":"天気"}}]})");
}

// Position 2 of kind 0 is sent as channel number 14. The kind-1 choice switches to the BonDriver_S
// driver before setting channel 1.
TEST_F(WebApiTest, SelectByPositionTellsWhetherTVTestTookIt) {
    StartViewer();
    EXPECT_EQ(Call("/web/api/select?kind=0&position=2").Body, R"({"ok":true})");
    EXPECT_EQ(FPlatform.Log().back(), "set-channel 0 14");

    // A satellite channel: the terrestrial driver cannot, the BS one takes it.
    FPlatform.ClearLog();
    EXPECT_EQ(Call("/web/api/select?kind=1&position=1").Status, 200);
    EXPECT_EQ(FPlatform.Log().back(), "set-channel 0 1");
    EXPECT_EQ(FPlatform.DriverPath, "C:\\TV\\BonDriver_S.dll");

    // Once space 0 is refused, the select fails with 500 and a detail that names no path.
    FPlatform.RefusedSpaces = {0};
    const THttpResponse refused = Call("/web/api/select?kind=0&position=0");
    EXPECT_EQ(refused.Status, 500);
    EXPECT_EQ(refused.Body, R"({"error":"チャンネルを切り替えられませんでした",)"
                            R"("detail":"TVTest refused the channel with every driver"})");
}

// Button 5 goes to TVTest. Buttons 34 and 35 post the power and timer buttons. Button 32 does
// nothing because the monitor is already on, so only two calls reach FActions.
TEST_F(WebApiTest, ButtonsSucceedOnlyWhenCarriedOut) {
    StartViewer();
    EXPECT_EQ(Call("/web/api/button?id=5").Body, R"({"ok":true})");
    EXPECT_EQ(FPlatform.Log().back(), "button 5");
    EXPECT_EQ(Call("/web/api/button?id=34").Status, 200);
    EXPECT_EQ(Call("/web/api/button?id=35").Status, 200);
    EXPECT_EQ(Call("/web/api/button?id=32").Status, 200); // on already: nothing to do
    EXPECT_EQ(FActions.Calls, (Lines{"post power", "post timer 20"}));
}

// With sleep as the power-off action and "none" as the timer action: button 5 gives 503, 36
// succeeds without a call, 32 turns the monitor on before the launch, and 35 gives 503.
TEST_F(WebApiTest, WithoutTVTestThePCButtonsActAndTheViewerButtonsSaySo) {
    FLayout = {POWER_SLEEP, POWER_NONE};
    struct Case {
        const char* target;
        int status;
        Lines calls;
    } cases[] = {
        {"/web/api/button?id=5", 503, {}},
        {"/web/api/button?id=36", 200, {}},
        {"/web/api/button?id=32", 200, {"monitor on", "launch"}},
        {"/web/api/button?id=34", 200, {"power-off action"}},
        {"/web/api/button?id=35", 503, {}}, // the timer action is "none"
    };
    for (const Case& c : cases) {
        FActions.Calls.clear();
        EXPECT_EQ(Call(c.target).Status, c.status) << c.target;
        EXPECT_EQ(FActions.Calls, c.calls) << c.target;
    }
    EXPECT_EQ(Call("/web/api/button?id=5").Body,
              R"({"error":"TVTestが起動していません","detail":"no TVTest window"})");

    // Once the launch fails, button 33 answers 500 with the launch error.
    FActions.Starts = false;
    const THttpResponse failed = Call("/web/api/button?id=33");
    EXPECT_EQ(failed.Status, 500);
    EXPECT_EQ(failed.Body, R"({"error":"TVTestを起動できませんでした",)"
                           R"("detail":"TVTest could not be started"})");
}

// Missing or non-numeric values, kind 3 and an id of 40 or -1 give 400. Positions 3 and -1 are
// outside the three channels and give 404, while a position too large for 32 bits gives 400.
TEST_F(WebApiTest, BadRequestsGetAClearJsonAnswerAndChangeNothing) {
    StartViewer();
    FPlatform.ClearLog();
    struct Case {
        const char* target;
        int status;
    } cases[] = {
        {"/web/api/select", 400},
        {"/web/api/select?kind=3&position=0", 400},
        {"/web/api/select?kind=0&position=x", 400},
        {"/web/api/select?kind=0&position=3", 404},
        {"/web/api/select?kind=0&position=-1", 404},
        {"/web/api/select?kind=0&position=99999999999", 400},
        {"/web/api/channels", 400},
        {"/web/api/channels?kind=-1", 400},
        {"/web/api/button", 400},
        {"/web/api/button?id=40", 400},
        {"/web/api/button?id=-1", 400},
        {"/web/api/unknown", 404},
        {"/web/api/", 404},
    };
    for (const Case& c : cases) {
        const THttpResponse r = Call(c.target);
        EXPECT_EQ(r.Status, c.status) << c.target;
        EXPECT_EQ(r.ContentType, "application/json; charset=utf-8") << c.target;
        // rfind starting at offset 0 can only match at the start, so this checks that the body
        // begins with the error key.
        EXPECT_EQ(r.Body.rfind(R"({"error":")", 0), 0u) << c.target << ": " << r.Body;
    }
    // No bad request reaches TVTest or the PC actions.
    EXPECT_TRUE(FPlatform.Log().empty());
    EXPECT_TRUE(FActions.Calls.empty());
}

// With no TVTest running a select gives 503, and with TVTest running but no plug-in loaded it also
// gives 503, with its own detail.
TEST_F(WebApiTest, ASelectWhileNoneOrASilentTVTestRunsIs503) {
    EXPECT_EQ(Call("/web/api/select?kind=0&position=0").Status, 503);
    StartViewer();
    FPlatform.PluginLoaded = false;
    const THttpResponse r = Call("/web/api/select?kind=0&position=0");
    EXPECT_EQ(r.Status, 503);
    EXPECT_EQ(r.Body, R"({"error":"TVTestが応答しません","detail":"the plug-in does not answer"})");
}

// The cross-site header is refused with 403 before the button reaches TVTest's log.
TEST_F(WebApiTest, AnotherSitesPageIsRefusedBeforeAnythingHappens) {
    StartViewer();
    FPlatform.ClearLog();
    const THttpResponse r = Call("/web/api/button?id=5", "Sec-Fetch-Site: cross-site\r\n");
    EXPECT_EQ(r.Status, 403);
    EXPECT_TRUE(FPlatform.Log().empty());
}

// Each folder path shrinks to its last part. A path ending in a separator keeps its last folder
// ("ts"), and a bare drive root becomes "…". Both "16:9" and the URL stay as they are.
TEST(WebApiPaths, ErrorDetailsNeverShowTheFoldersOfThePC) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"no folders here", "no folders here"},
        {"cannot open C:\\Users\\taro\\EPG\\a.dat: denied", "cannot open a.dat: denied"},
        {"\"D:\\TV Files\\rec 1.ts\" is gone", "\"rec 1.ts\" is gone"},
        {"folder Z:\\home\\taro\\ts\\ missing", "folder ts missing"},
        {"share \\\\nas\\video\\x.ts, then", "share x.ts, then"},
        {"C:/forward/slash.txt", "slash.txt"},
        {"drive C:\\", "drive …"},
        {"ratio 16:9 and http://host/", "ratio 16:9 and http://host/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithoutFolderPaths(c.in), c.out) << c.in;
}

// Seconds and milliseconds are dropped without rounding, so 21:54:59.999 shows 21:54. Midnight
// shows as 00:00, and a date in 1899 still gives its time of day.
TEST(WebApiPaths, ClockTextIsTheTimeOfDay) {
    EXPECT_EQ(ClockText(EncodeLocalTime(2026, 12, 17, 21, 54, 59, 999)), "21:54");
    EXPECT_EQ(ClockText(EncodeLocalTime(2026, 12, 18, 0, 0, 0, 0)), "00:00");
    EXPECT_EQ(ClockText(EncodeLocalTime(1899, 12, 29, 23, 5, 0, 0)), "23:05");
}

} // namespace
