#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "base/Errors.h"
#include "catalogue/BonDriverManager.h"
#include "catalogue/ChannelFiles.h"
#include "host/lists/ListState.h"
#include "lists/TestListers.h"

using namespace qv;

namespace {

// Several phones at once: every reply and every selected path must be one
// that a single phone could have seen; torn state would show up here (and
// under the sanitizers as a fault).
TEST(ListStateConcurrency, RepliesAndSelectPathsNeverSeeHalfChangedState) {
    qvtest::TTempDir root;
    root.Write("TS/a.ts", "ts");
    root.Write("TS/sub/b.ts", "ts");
    qvtest::TRecordingMessages messages;
    TBonDriverManager catalogue(messages);
    catalogue.LoadDrivers(
        qvtest::WriteDriver(root, "D",
                            {";#SPACE(0,UHF)", "A,0,1,0,0,1,1,1,1", "B,0,2,0,0,1,1,1,1",
                             ";#SPACE(1,BS)", "S,1,0,0,0,1,1,1,1"}));
    qvtest::TDriveMappedLister lister("D:", root.Path());
    TListState state(catalogue, lister);
    state.SetTsFolders({"D:\\TS"});
    const std::string top = state.GetFileListText(-1), inside = state.GetFileListText(0);
    const std::set<std::string> files = {top, inside};
    const std::set<std::string> channels = {"A\fB", "S", ""};

    std::atomic<int> failures{0};
    auto phone = [&](int seed) {
        for (int i = 0; i < 300; ++i) {
            if (!files.count(state.GetFileListText((i + seed) % 2 ? -2 : 0))) ++failures;
            if (!channels.count(state.GetChannelListText((i + seed) % 3))) ++failures;
            try {
                const int32_t position = state.ChannelPositionOfRow(1);
                if (position != 1) ++failures;
                const std::string path = state.FilePathOfRow(0);
                if (path != "D:\\TS" && path != "D:\\TS\\/..") ++failures;
            } catch (const EQuorvaneError&) {
                // Another phone listed a shorter list in between: a clear error, as for one phone.
            }
        }
    };
    std::vector<std::thread> phones;
    for (int k = 0; k < 4; ++k)
        phones.emplace_back(phone, k);
    for (std::thread& t : phones)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
