// The phone's commands against a fake TVTest, fake lists and recorded PC actions.
#include "host/app/CommandHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeViewer.h"
#include "base/Errors.h"
#include "host/net/HttpConnection.h"
#include "host/net/HttpRequestParser.h"
#include "web/WebAssets.h"

namespace {

using namespace qv;
using namespace qvtest;
using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// Fake list source: returns the fixed channel and file texts, records each request in Calls as
// "channels N" or "files N", and turns a row into a channel position through Map or into a path
// through Files.
class TFakeLists : public IListReplies {
  public:
    // Rows are joined by form feeds. Clearing this makes the handler answer ERROR instead of an
    // empty body.
    std::string ChannelText = "A\fB\fC";
    std::string FileText = "D:\\TS";
    // Map[row] is the channel position the handler selects. With {0, 2, 5}, row 2 gives position
    // 5, which on the satellite driver of the fixture is channel B5 with index 25.
    std::vector<int32_t> Map = {0, 2, 5};
    std::vector<std::string> Files = {"D:\\TS\\a.ts", "D:\\TS\\b.ts"};
    Lines Calls;

    std::string GetChannelListText(int32_t kind) override {
        Calls.push_back("channels " + std::to_string(kind));
        return ChannelText;
    }
    std::string GetFileListText(int32_t command) override {
        Calls.push_back("files " + std::to_string(command));
        return FileText;
    }
    // Only rows 0 to 2 are valid. Row 3 or -1 throws, and the handler turns the exception into
    // status 500 with its message as the body.
    int32_t ChannelPositionOfRow(int32_t row) override {
        if (row < 0 || row >= static_cast<int32_t>(Map.size()))
            throw EQuorvaneError("row outside the channel map");
        return Map[row];
    }
    // Row 0 is a.ts and row 1 is b.ts. Index 2 or above throws, as does any negative index.
    std::string FilePathOfRow(int32_t index) override {
        if (index < 0 || index >= static_cast<int32_t>(Files.size()))
            throw EQuorvaneError("row outside the file list");
        return Files[index];
    }
};

// Fake PC actions: each call appends a fixed string to Calls so tests can compare the exact
// sequence. LaunchViewer returns whatever Launches holds.
class TFakeActions : public IHostActions {
  public:
    Lines Calls;
    void PostPowerButton() override { Calls.push_back("post power"); }
    // The window handle is written as a number, so the window added as 20 in StartViewer logs
    // "post timer 20".
    void PostTimerButton(TWindow viewer) override {
        Calls.push_back("post timer " + std::to_string(viewer));
    }
    void MonitorOn() override { Calls.push_back("monitor on"); }
    bool Launches = true;
    bool LaunchViewer() override {
        Calls.push_back("launch");
        return Launches;
    }
    bool RunPowerOffAction() override {
        Calls.push_back("power-off action");
        return true;
    }
    bool RunTimerAction() override {
        Calls.push_back("timer action");
        return true;
    }
};

class CommandHandlerTest : public ::testing::Test {
  protected:
    // Six channels are added in each of spaces 0 and 1, with indices 10 to 15 and 20 to 25. A
    // selected position p therefore shows up in the log as index 10+p or 20+p. The current driver
    // starts as the T driver, so T channels need no driver switch.
    void SetUp() override {
        FCatalogue.AddDriver("C:\\TV\\BonDriver_T.dll", 0, -1, -1);
        FCatalogue.AddDriver("C:\\TV\\BonDriver_S.dll", -1, 0, 1);
        for (int32_t i = 0; i < 6; ++i) {
            FCatalogue.AddChannel(0, "T" + std::to_string(i), 10 + i);
            FCatalogue.AddChannel(1, "B" + std::to_string(i), 20 + i);
        }
        FPlatform.DriverPath = "C:\\TV\\BonDriver_T.dll";
    }
    // Until this runs the handler sees no viewer, and buttons 32 to 35 act on the PC instead of
    // TVTest.
    void StartViewer() {
        FPlatform.AddViewerWindow(20, 7);
        FBridge.Record().SetProcessId(7); // as if launched: no watch thread
    }
    // The whole way through the server's dispatch, as a request target.
    THttpResponse Call(const std::string& target, const std::string& method = "GET",
                       const std::string& headerLines = "") {
        // Builds a raw request head from the method, target and any extra header lines, parses it
        // with the real parser, and passes it through HandleRequest. Status, content type and
        // headers set by that shared dispatch are therefore checked along with the handler's own
        // reply.
        THttpRequest request;
        std::string raw = method + " " + target + " HTTP/1.1\r\n" + headerLines + "\r\n";
        // A head that fails to parse fails the test with the target named, but the call still goes
        // on.
        EXPECT_EQ(ParseRequestHead(raw, request).Status, THeadStatus::Complete) << target;
        return HandleRequest(request, [this](const THttpRequest& q, THttpResponse& r) {
            FHandler.HTTPServerCommandGet(q, r);
        });
    }
    std::string Body(const std::string& target) { return Call(target).Body; }

    TFakeViewerPlatform FPlatform;
    TFakeCatalogue FCatalogue;
    TViewerBridge FBridge{FPlatform, FCatalogue};
    TFakeLists FLists;
    TFakeActions FActions;
    TCommandHandler FHandler{FBridge, FLists, FActions};
};

// With no viewer, buttons 0 to 39 answer OK. Button 40, negative, missing, non-numeric or
// out-of-range values answer ERROR. Queries that need a value from the viewer answer ERROR.
// "/getfilelist" fails because command names are matched with their case, unlike parameter names.
TEST_F(CommandHandlerTest, AnswersWithoutAViewer) {
    struct Case {
        const char* target;
        const char* reply;
    } cases[] = {
        {"/ButtonDown?button=5", "OK"},
        {"/ButtonDown?button=31", "OK"},
        {"/ButtonDown?button=36", "OK"},
        {"/ButtonDown?button=39", "OK"},
        {"/ButtonDown?button=40", "ERROR"},
        {"/ButtonDown?button=-1", "ERROR"},
        {"/ButtonDown", "ERROR"},
        {"/ButtonDown?button=five", "ERROR"},
        {"/ButtonDown?button=99999999999", "ERROR"},
        {"/SetVolume?volume=50", "OK"},
        {"/Seek?position=500", "OK"},
        {"/GetDuration", "ERROR"},
        {"/GetPosition", "ERROR"},
        {"/SelectUHF?channel=1", "OK"},
        {"/SelectFile?index=9", "OK"},
        {"/Exit", "OK"},
        {"/getfilelist", "ERROR"},
        {"/Unknown", "ERROR"},
        {"/index.html", "ERROR"}, // the browser remote's page is at "/" only
        {"/web", "ERROR"},
    };
    for (const Case& c : cases) {
        THttpResponse r = Call(c.target);
        EXPECT_EQ(r.Status, 200) << c.target;
        EXPECT_EQ(r.ContentType, "text/plain") << c.target;
        EXPECT_EQ(r.Body, c.reply) << c.target;
    }
    // Even the OK answers reached neither the viewer nor the PC actions, because no button from 32
    // to 35 is in the list.
    EXPECT_TRUE(FPlatform.Log().empty());
    EXPECT_TRUE(FActions.Calls.empty());
}

// With a viewer, buttons 0 to 31 are passed to it as presses. Buttons 32, 33, 36 and 39 do
// nothing. Button 34 posts the power button, and button 35 posts the timer button to viewer window
// 20.
TEST_F(CommandHandlerTest, ButtonsWithAViewer) {
    StartViewer();
    struct Case {
        int button;
        Lines viewer;
        Lines actions;
    } cases[] = {
        {0, {"button 0"}, {}}, {5, {"button 5"}, {}},    {31, {"button 31"}, {}},     {32, {}, {}},
        {33, {}, {}},          {34, {}, {"post power"}}, {35, {}, {"post timer 20"}}, {36, {}, {}},
        {39, {}, {}},
    };
    for (const Case& c : cases) {
        // Both logs are cleared for each case, so each expectation covers only that one button.
        FPlatform.ClearLog();
        FActions.Calls.clear();
        EXPECT_EQ(Body("/ButtonDown?button=" + std::to_string(c.button)), "OK") << c.button;
        EXPECT_EQ(FPlatform.Log(), c.viewer) << c.button;
        EXPECT_EQ(FActions.Calls, c.actions) << c.button;
    }
}

// No viewer is started here. Buttons 32 and 33 turn the monitor on and then launch TVTest, in that
// order. Buttons 34 and 35 run the configured power-off and timer actions.
TEST_F(CommandHandlerTest, PowerButtonsWithoutAViewerActOnThePC) {
    struct Case {
        int button;
        Lines actions;
    } cases[] = {
        {32, {"monitor on", "launch"}},
        {33, {"monitor on", "launch"}},
        {34, {"power-off action"}},
        {35, {"timer action"}},
    };
    for (const Case& c : cases) {
        FActions.Calls.clear();
        EXPECT_EQ(Body("/ButtonDown?button=" + std::to_string(c.button)), "OK");
        EXPECT_EQ(FActions.Calls, c.actions) << c.button;
    }
}

// "BUTTON" matches "button" regardless of case, and the first occurrence (3) wins over the later
// 4. A negative volume is passed through unchanged.
TEST_F(CommandHandlerTest, ParametersAreMatchedWithoutCaseAndTheFirstCounts) {
    StartViewer();
    EXPECT_EQ(Body("/ButtonDown?BUTTON=3&button=4"), "OK");
    EXPECT_EQ(Body("/SetVolume?Volume=-5"), "OK");
    EXPECT_EQ(Body("/SetVolume?volume=x"), "OK"); // unparsable: the default 0
    EXPECT_THAT(FPlatform.Log(), ElementsAre("button 3", "volume -5", "volume 0"));
}

// The seek target is duration × position / 1000, computed in 64 bits and then cut to 32. For
// example, 3600000 × 500 / 1000 = 1800000, and 2147483647 × 2000 / 1000 = 4294967294, which reads
// as -2 in signed 32 bits. A zero duration stops before any seek.
TEST_F(CommandHandlerTest, SeekComputesTheTargetIn64Bits) {
    StartViewer();
    struct Case {
        int32_t duration;
        const char* position;
        Lines log;
    } cases[] = {
        {3600000, "500", {"duration?", "seek 1800000"}},
        {2147483647, "1000", {"duration?", "seek 2147483647"}},
        {3600000, "-250", {"duration?", "seek -900000"}},
        {-7, "500", {"duration?", "seek -3"}},          // truncated toward zero
        {2147483647, "2000", {"duration?", "seek -2"}}, // low 32 bits of 4294967294
        {3600000, "", {"duration?", "seek 0"}},         // default position 0
        {0, "500", {"duration?"}},                      // no duration: no seek
    };
    for (const Case& c : cases) {
        // The handler asks for the duration first, which logs "duration?" ahead of any seek.
        FPlatform.Duration = c.duration;
        FPlatform.ClearLog();
        EXPECT_EQ(Body(std::string("/Seek?position=") + c.position), "OK");
        EXPECT_EQ(FPlatform.Log(), c.log) << c.duration << " " << c.position;
    }
}

// A duration of -1 is passed through as it stands, and 1234 is the fake's position. Once TvtPlay
// is not loaded, both queries answer 0 instead of ERROR.
TEST_F(CommandHandlerTest, DurationAndPositionComeFromTvtPlay) {
    StartViewer();
    FPlatform.Duration = -1;
    EXPECT_EQ(Body("/GetDuration"), "-1");
    EXPECT_EQ(Body("/GetPosition"), "1234");
    FPlatform.TvtPlayLoaded = false;
    EXPECT_EQ(Body("/GetDuration"), "0");
    EXPECT_EQ(Body("/GetPosition"), "0");
}

// A missing channel space defaults to 0, and a missing or non-numeric dir defaults to -1. An empty
// list text becomes ERROR whatever the parameter was.
TEST_F(CommandHandlerTest, ListsPassTheirParameterAndAnEmptyListIsAnError) {
    EXPECT_EQ(Body("/GetChannelList?space=1"), "A\fB\fC");
    EXPECT_EQ(Body("/GetChannelList"), "A\fB\fC");
    EXPECT_EQ(Body("/GetFileList?dir=2"), "D:\\TS");
    EXPECT_EQ(Body("/GetFileList?dir=up"), "D:\\TS");
    EXPECT_THAT(FLists.Calls, ElementsAre("channels 1", "channels 0", "files 2", "files -1"));
    FLists.ChannelText.clear();
    FLists.FileText.clear();
    EXPECT_EQ(Body("/GetChannelList?space=3"), "ERROR");
    EXPECT_EQ(Body("/GetFileList"), "ERROR");
}

// The row is looked up in the fake's single map whatever space the command names. SelectBS row 2
// gives position 5, so B5 (index 25) is set on the already-current satellite driver with no
// switch. SelectUHF with no channel means row 0: the handler switches to the T driver, waits, then
// sets T0 (index 10).
TEST_F(CommandHandlerTest, SelectUsesTheLastChannelMapWhateverItsSpace) {
    StartViewer();
    FPlatform.DriverPath = "C:\\TV\\BonDriver_S.dll";
    EXPECT_EQ(Body("/SelectBS?channel=2"), "OK"); // map row 2 = position 5
    EXPECT_THAT(FPlatform.Log(), ElementsAre("get-driver", "sleep 500", "set-channel 0 25"));
    FPlatform.ClearLog();
    EXPECT_EQ(Body("/SelectUHF"), "OK"); // row 0 = position 0, with a switch
    EXPECT_THAT(FPlatform.Log(), ElementsAre("get-driver", "set-driver C:\\TV\\BonDriver_T.dll",
                                             "sleep 500", "set-channel 0 10"));
}

// Each channel row is looked up before any viewer call, so these failures leave the viewer log
// empty.
TEST_F(CommandHandlerTest, RowsOutsideTheListsFailWithStatus500) {
    StartViewer();
    for (const char* target :
         {"/SelectUHF?channel=3", "/SelectBS?channel=-1", "/SelectCS?channel=3"}) {
        THttpResponse r = Call(target);
        EXPECT_EQ(r.Status, 500) << target;
        EXPECT_EQ(r.Body, "row outside the channel map") << target;
    }
    EXPECT_TRUE(FPlatform.Log().empty()); // nothing reached the viewer

    THttpResponse r = Call("/SelectFile?index=2");
    EXPECT_EQ(r.Status, 500);
    EXPECT_EQ(r.Body, "row outside the file list");
    // The switch to the pipe driver had already happened.
    EXPECT_THAT(FPlatform.Log(), ElementsAre("get-driver", "set-driver BonDriver_pipe.dll",
                                             "set-channel 0 0", "sleep 500"));
}

// Index 1 selects the second path, which is dropped on the viewer as a single file-drop record.
TEST_F(CommandHandlerTest, SelectFileDropsTheRowsPath) {
    StartViewer();
    EXPECT_EQ(Body("/SelectFile?index=1"), "OK");
    ASSERT_EQ(FPlatform.Drops().size(), 1u);
    EXPECT_EQ(FPlatform.Drops()[0], BuildFileDropRecord("D:\\TS\\b.ts"));
}

TEST_F(CommandHandlerTest, RemoconDataIsTheLayoutStreamOrStatus500) {
    // With no layout source the reply is 500 with a non-empty message.
    THttpResponse r = Call("/GetRemoconData");
    EXPECT_EQ(r.Status, 500);
    EXPECT_FALSE(r.Body.empty());
    // The bytes are built with an explicit length of 3 so none are cut off, and the reply must
    // return them unchanged.
    FHandler.SetLayoutSource([] { return std::string("\x01\x00\xff", 3); });
    r = Call("/GetRemoconData");
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.ContentType, "application/octet-stream");
    EXPECT_EQ(r.Body, std::string("\x01\x00\xff", 3));
    // A throwing source turns into status 500 with the exception's message as the body.
    FHandler.SetLayoutSource(
        []() -> std::string { throw EOpenError("remocon.dat: file not found"); });
    r = Call("/GetRemoconData");
    EXPECT_EQ(r.Status, 500);
    EXPECT_EQ(r.Body, "remocon.dat: file not found");
}

// The method is not checked before dispatch, so POST and HEAD run the command. At this level HEAD
// still carries the body.
TEST_F(CommandHandlerTest, PostAndHeadReachTheHandlerLikeGet) {
    StartViewer();
    EXPECT_EQ(Call("/ButtonDown?button=1", "POST").Body, "OK");
    EXPECT_EQ(Call("/ButtonDown?button=2", "HEAD").Body, "OK");
    EXPECT_THAT(FPlatform.Log(), ElementsAre("button 1", "button 2"));
}

// --- the browser remote ------------------------------------------------------------------------

const std::string* HeaderOf(const THttpResponse& r, const std::string& name) {
    // Returns the first header whose name matches exactly, case included, or nullptr when there is
    // none.
    for (const auto& [n, v] : r.Headers)
        if (n == name) return &v;
    return nullptr;
}

// The query string on "/" is ignored. The page must start with the doctype, forbid framing through
// its security policy, and carry the content-type-options header.
TEST_F(CommandHandlerTest, TheRootServesThePageWithItsGuards) {
    THttpResponse r = Call("/?from=homescreen");
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.ContentType, "text/html; charset=utf-8");
    EXPECT_EQ(r.Body.rfind("<!doctype html>", 0), 0u);
    const std::string* policy = HeaderOf(r, "Content-Security-Policy");
    ASSERT_NE(policy, nullptr);
    EXPECT_NE(policy->find("frame-ancestors 'none'"), std::string::npos);
    EXPECT_NE(HeaderOf(r, "X-Content-Type-Options"), nullptr);
    // The phone's replies carry no such fields.
    EXPECT_TRUE(Call("/Exit").Headers.empty());
}

// Collects every quoted string in the page that starts with "/web/", expects at least five, and
// fetches each one, which must be non-empty with a specific type. Every table entry must also map
// to a type other than the octet-stream fallback.
TEST_F(CommandHandlerTest, EveryFileThePageNamesIsServedWithItsType) {
    std::string page = Call("/").Body;
    std::vector<std::string> named;
    for (size_t at = page.find("\"/web/"); at != std::string::npos;
         at = page.find("\"/web/", at + 1))
        named.push_back(page.substr(at + 1, page.find('"', at + 1) - at - 1));
    EXPECT_GE(named.size(), 5u);
    for (const std::string& path : named) {
        THttpResponse r = Call(path);
        EXPECT_EQ(r.Status, 200) << path;
        EXPECT_NE(r.ContentType, "application/octet-stream") << path;
        EXPECT_FALSE(r.Body.empty()) << path;
    }
    for (size_t i = 0; i < WebAssetTableCount; ++i)
        EXPECT_NE(WebContentType(WebAssetTable[i].Name), "application/octet-stream")
            << WebAssetTable[i].Name;
    EXPECT_EQ(Call("/web/main.js").ContentType, "text/javascript; charset=utf-8");
    // A PNG file begins with one byte followed by the letters "PNG".
    EXPECT_EQ(Call("/web/icon-192.png").Body.substr(1, 3), "PNG");
}

// File names are matched exactly against the table. Empty names, "..", a different case, a
// trailing slash and a doubled slash all give 404.
TEST_F(CommandHandlerTest, UnknownFilesUnderThePrefixAreNotFound) {
    for (const char* path : {"/web/", "/web/nothing.js", "/web/../index.html", "/web/Main.js",
                             "/web/index.html/", "/web//main.js"}) {
        THttpResponse r = Call(path);
        EXPECT_EQ(r.Status, 404) << path;
        EXPECT_EQ(r.Body, "Not Found") << path;
    }
}

// Each case is refused with its own message for every target, including the page, the layout data
// and unknown commands, and also for POST.
TEST_F(CommandHandlerTest, RefusedBrowserRequestsDoNothing) {
    StartViewer();
    // The first two cases use an IP-literal host, so the refusal comes from Sec-Fetch-Site or
    // Origin rather than from the host check.
    FHandler.SetComputerName("MyPC");
    struct Case {
        const char* headerLines;
        const char* body;
    } cases[] = {
        {"Host: 192.168.1.5:45000\r\nSec-Fetch-Site: cross-site\r\n",
         "Forbidden: cross-site request"},
        {"Host: 192.168.1.5:45000\r\nOrigin: http://evil.example\r\n",
         "Forbidden: request from another site"},
        {"Host: evil.example:45000\r\n", "Forbidden: unknown host name"},
    };
    for (const Case& c : cases) {
        for (const char* target : {"/ButtonDown?button=5", "/", "/GetRemoconData", "/Unknown"}) {
            THttpResponse r = Call(target, "GET", c.headerLines);
            EXPECT_EQ(r.Status, 403) << target << " " << c.headerLines;
            EXPECT_EQ(r.ContentType, "text/plain");
            EXPECT_EQ(r.Body, c.body);
        }
        EXPECT_EQ(Call("/ButtonDown?button=6", "POST", c.headerLines).Status, 403);
    }
    // Refused requests reached neither the viewer nor the PC actions.
    EXPECT_TRUE(FPlatform.Log().empty());
    EXPECT_TRUE(FActions.Calls.empty());
}

// The app sends a bare IP host and no fetch metadata. The page sends the host "mypc", which must
// match the set name "MyPC" regardless of case, together with same-origin metadata and a referer
// on that host.
TEST_F(CommandHandlerTest, ThePhoneAppAndThePageThemselvesPass) {
    StartViewer();
    FHandler.SetComputerName("MyPC");
    const char* app =
        "Host: 192.168.1.5:45000\r\nConnection: Keep-Alive\r\nAccept-Encoding: gzip\r\n"
        "User-Agent: Dalvik/2.1.0 (Linux; U; Android 13)\r\n";
    const char* page = "Host: mypc:45000\r\nSec-Fetch-Site: same-origin\r\nSec-Fetch-Mode: cors\r\n"
                       "Referer: http://mypc:45000/\r\n";
    EXPECT_EQ(Call("/ButtonDown?button=5", "GET", app).Body, "OK");
    EXPECT_EQ(Call("/ButtonDown?button=6", "GET", page).Body, "OK");
    EXPECT_EQ(Call("/", "GET", page).Status, 200);
    EXPECT_THAT(FPlatform.Log(), ElementsAre("button 5", "button 6"));
}

} // namespace
