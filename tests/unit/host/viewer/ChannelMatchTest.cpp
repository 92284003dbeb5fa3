// Which catalogue entry TVTest is tuned to, from its driver, tuning space,
// channel and service.
#include "host/viewer/ChannelMatch.h"

#include <gtest/gtest.h>

#include "FakeViewer.h"

namespace {

using namespace qv;
using namespace qvtest;

class ChannelMatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FCatalogue.AddDriver("C:\\TV\\BonDriver_T.dll", 0, -1, -1);
        FCatalogue.AddDriver("C:\\TV\\BonDriver_T2.dll", 0, -1, -1);
        FCatalogue.AddDriver("C:\\TV\\BonDriver_S.dll", -1, 0, 1);
        Add(0, "NHK", 14, 1024);
        Add(0, "Eテレ", 13, 1032);
        Add(0, "Eテレ2", 13, 1033); // a second service of the same channel
        Add(0, "TBS", 9, 1048);
        Add(1, "BS朝日", 0, 151);
        Add(1, "BS-TBS", 1, 161);
        Add(2, "CS Ch", 1, 55); // same channel number as BS-TBS, other space
    }
    void Add(int32_t kind, const std::string& name, int32_t channel, int32_t service) {
        FCatalogue.AddChannel(kind, name, channel);
        FCatalogue.Channels[kind].back().FServiceID = service;
    }
    TFakeCatalogue FCatalogue;
};

TEST_F(ChannelMatchTest, DriverSpaceChannelAndServiceFindTheEntry) {
    struct Case {
        const char* driver;
        int32_t space, channel, service;
        int32_t kind, position; // -1: no match
    } cases[] = {
        {"C:\\TV\\BonDriver_T.dll", 0, 14, 1024, 0, 0},
        {"C:\\TV\\BonDriver_T2.dll", 0, 9, 1048, 0, 3},    // another driver of the kind
        {"c:\\tv\\bondriver_t.DLL", 0, 14, 1024, 0, 0},    // letter case
        {"D:\\Other\\BonDriver_T.dll", 0, 14, 1024, 0, 0}, // same name, other folder
        {"C:\\TV\\BonDriver_T.dll", 0, 13, 1033, 0, 2},    // the service decides
        {"C:\\TV\\BonDriver_T.dll", 0, 13, 0, 0, 1},       // service unknown: the first
        {"C:\\TV\\BonDriver_T.dll", 0, 13, 9999, 0, 1},    // service not listed: the first
        {"C:\\TV\\BonDriver_S.dll", 0, 1, 161, 1, 1},      // BS space
        {"C:\\TV\\BonDriver_S.dll", 1, 1, 55, 2, 0},       // CS space of the same driver
        {"C:\\TV\\BonDriver_S.dll", 1, 1, 161, 2, 0},      // the space decides the kind
        {"C:\\TV\\BonDriver_S.dll", 2, 1, 55, -1, -1},     // a space the catalogue lacks
        {"C:\\TV\\BonDriver_T.dll", 1, 14, 1024, -1, -1},  // wrong space for the driver
        {"C:\\TV\\BonDriver_T.dll", 0, 99, 0, -1, -1},     // channel not listed
        {"C:\\TV\\BonDriver_pipe.dll", 0, 0, 0, -1, -1},   // a driver not in the catalogue
        {"", 0, 14, 1024, -1, -1},                         // no driver
        {"C:\\TV\\BonDriver_T.dll", -1, -1, 0, -1, -1},    // no channel
    };
    for (const Case& c : cases) {
        const std::optional<TCatalogueMatch> m =
            MatchCatalogueChannel(FCatalogue, c.driver, c.space, c.channel, c.service);
        const std::string what = std::string(c.driver) + " " + std::to_string(c.space) + "/" +
                                 std::to_string(c.channel) + "/" + std::to_string(c.service);
        ASSERT_EQ(m.has_value(), c.kind >= 0) << what;
        if (!m) continue;
        EXPECT_EQ(m->Kind, c.kind) << what;
        EXPECT_EQ(m->Position, c.position) << what;
        EXPECT_EQ(m->Channel, FCatalogue.GetChannel(c.kind, c.position)) << what;
    }
}

TEST_F(ChannelMatchTest, TheFullPathWinsOverAnotherDriverOfTheSameName) {
    TFakeCatalogue catalogue;
    catalogue.AddDriver("C:\\A\\BonDriver_X.dll", 3, -1, -1);
    catalogue.AddDriver("C:\\B\\BonDriver_X.dll", 5, -1, -1);
    catalogue.AddChannel(0, "X", 20);
    EXPECT_TRUE(MatchCatalogueChannel(catalogue, "C:\\B\\BonDriver_X.dll", 5, 20, 0));
    EXPECT_FALSE(MatchCatalogueChannel(catalogue, "C:\\B\\BonDriver_X.dll", 3, 20, 0));
}

} // namespace
