// A phone's session over loopback HTTP against the real server, command
// handler, list state, catalogue (real channel files) and folder listing,
// with only TVTest faked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeViewer.h"
#include "HttpTestClient.h"
#include "catalogue/BonDriverManager.h"
#include "catalogue/ChannelFiles.h"
#include "host/app/CommandHandler.h"
#include "host/net/HttpServer.h"
#include "host/lists/ListState.h"
#include "lists/TestListers.h"

namespace {

using namespace qv;
using namespace qvtest;
using ::testing::ElementsAre;

class PhoneSessionTest : public ::testing::Test {
  protected:
    // The T driver has three UHF channels, and the S driver has three BS channels and one CS110
    // channel. Three files are written, but the listing shown later includes only A.TS and b.ts,
    // not c.m2ts.
    void SetUp() override {
        std::string terrestrial = WriteDriver(FDir, "BonDriver_T",
                                              {";#SPACE(0,UHF)", "A,0,13,0,0,1,10,100,1",
                                               "B,0,14,0,0,2,10,100,1", "C,0,15,0,0,3,10,100,1"});
        std::string satellite = WriteDriver(FDir, "BonDriver_S",
                                            {";#SPACE(0,BS)", "S1,0,0,0,0,101,4,16400,1",
                                             "S2,0,1,0,0,103,4,16401,1", "S3,0,2,0,0,141,4,16433,1",
                                             ";#SPACE(1,CS110)", "C1,1,0,0,0,55,6,24608,1"});
        FCatalogue.LoadDrivers(FormatCommaText({terrestrial, satellite}));
        FDir.Write("TS/b.ts", "b");
        FDir.Write("TS/A.TS", "a");
        FDir.Write("TS/c.m2ts", "c");
        FLists.SetTsFolders({"D:\\TS"});
        FPlatform.AddViewerWindow(20, 7);
        // Sets the process id directly so the bridge sees the viewer as already running. The
        // current driver is the terrestrial one.
        FBridge.Record().SetProcessId(7);
        FPlatform.DriverPath = terrestrial;
        ASSERT_TRUE(FServer.Start(0));
    }

    TTempDir FDir;
    TRecordingMessages FMessages;
    TBonDriverManager FCatalogue{FMessages};
    // D: is mapped onto the temporary folder.
    TDriveMappedLister FLister{"D:", FDir.Path()}; // D:\TS is the test's folder TS
    TListState FLists{FCatalogue, FLister};
    TFakeViewerPlatform FPlatform;
    TViewerBridge FBridge{FPlatform, FCatalogue};
    TNoHostActions FActions;
    TCommandHandler FHandler{FBridge, FLists, FActions};
    THttpServer FServer{
        [this](const THttpRequest& q, THttpResponse& r) { FHandler.HTTPServerCommandGet(q, r); }};
};

TEST_F(PhoneSessionTest, SelectBSUsesTheMapOfTheLastListWhateverItsSpace) {
    THttpTestClient phone(FServer.Port());
    // Asking for the UHF list sets the row map used by the Select commands that follow.
    EXPECT_EQ(phone.Get("/GetChannelList?space=0").Body, "A\fB\fC");
    // Row 2 of the UHF map is position 2. The handler switches to the BS driver, waits, and then
    // sets that driver's BS space together with BS channel 2's index.
    EXPECT_EQ(phone.Get("/SelectBS?channel=2").Body, "OK");
    const TBonDriverInfo* bs = FCatalogue.GetDriver(SPACE_BS, 0);
    ASSERT_NE(bs, nullptr);
    EXPECT_THAT(FPlatform.Log(),
                ElementsAre("get-driver", "set-driver " + bs->FDriverPath, "sleep 500",
                            "set-channel " + std::to_string(bs->FBSSpace) + " " +
                                std::to_string(FCatalogue.GetChannel(SPACE_BS, 2)->FChannelIndex)));
    TReply outside = phone.Get("/SelectCS?channel=2"); // CS has one channel only
    EXPECT_EQ(outside.Status, 500);
    EXPECT_FALSE(outside.Body.empty());
    // An empty list answers ERROR and also empties the map, so even row 0 then fails.
    EXPECT_EQ(phone.Get("/GetChannelList?space=3").Body, "ERROR");
    EXPECT_EQ(phone.Get("/SelectUHF?channel=0").Status, 500); // the map was emptied
}

TEST_F(PhoneSessionTest, BrowsesIntoTheFolderAndPlaysAFile) {
    THttpTestClient phone(FServer.Port());
    // With no dir, the reply is the configured root folder.
    EXPECT_EQ(phone.Get("/GetFileList").Body, "D:\\TS");
    // Row 0 of the listing is "/..", so index 2 below is b.ts, and index 3 is past the end and
    // gives 500.
    EXPECT_EQ(phone.Get("/GetFileList?dir=0").Body, "/..\fA.TS\fb.ts");
    EXPECT_EQ(phone.Get("/SelectFile?index=2").Body, "OK");
    ASSERT_EQ(FPlatform.Drops().size(), 1u);
    EXPECT_EQ(FPlatform.Drops()[0], BuildFileDropRecord("D:\\TS\\b.ts"));
    EXPECT_EQ(phone.Get("/SelectFile?index=3").Status, 500);
}

} // namespace
