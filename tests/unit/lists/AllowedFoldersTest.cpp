#include <gtest/gtest.h>

#include "host/lists/AllowedFolders.h"
#include "lists/TestListers.h"

using namespace qv;

namespace {

const char* Name(TPlace place) {
    switch (place) {
    case TPlace::Inside:
        return "inside";
    case TPlace::Outside:
        return "outside";
    case TPlace::Unreachable:
        return "unreachable";
    }
    return "?";
}

// The written path must stay inside, and so must the place the system
// resolves it to: what Windows makes of a name (trailing blanks and dots
// dropped, "..") or a link leads where the resolver says.
TEST(AllowedFolders, APathIsInsideOnlyWhenBothItsTextAndItsTargetAre) {
    qvtest::TScriptedLister fileSystem;
    fileSystem.Links = {
        {"D:\\Linked", "E:\\Real"},
        {"D:\\Linked\\sub", "E:\\Real\\sub"},
        {"D:\\TS\\.. ", "D:\\"},
        {"D:\\TS\\...", "D:\\TS"},
        {"D:\\TS\\to-e", "E:\\Elsewhere"},
        {"D:\\TS\\to-real", "E:\\Real\\x"},
        {"D:\\TS\\gone", ""},
        {"D:\\TS\\%2e%2e", ""},
        {"D:\\TS\\to-parent", "D:\\"},
        {"D:\\TS\\SUB", "d:\\ts\\Sub"},
        {"\\\\nas\\rec\\up", "\\\\nas\\other"},
    };
    const TAllowedFolders allowed(fileSystem, {"D:\\TS\\", "D:\\Linked", "\\\\nas\\rec"});
    struct Case {
        const char* path;
        TPlace place;
    } cases[] = {
        {"D:\\TS", TPlace::Inside},
        {"d:/ts/sub", TPlace::Inside},
        {"D:\\TS\\SUB", TPlace::Inside},
        {"D:\\Linked\\sub", TPlace::Inside}, // an allowed folder that is itself a link
        {"D:\\TS\\to-real", TPlace::Inside}, // a link into another allowed folder
        {"D:\\TS\\...", TPlace::Inside},     // read as the folder itself
        {"D:\\TS\\.. ", TPlace::Outside},    // read as its parent
        {"D:\\TS\\to-e", TPlace::Outside},
        {"D:\\TS\\to-parent", TPlace::Outside},
        {"\\\\nas\\rec\\up", TPlace::Outside},
        {"D:\\TS\\gone", TPlace::Unreachable},
        {"D:\\TS\\%2e%2e", TPlace::Unreachable}, // a name, never decoded
        {"D:\\TS\\..", TPlace::Outside},
        {"D:\\TS\\sub\\..\\..", TPlace::Outside},
        {"D:\\TS2", TPlace::Outside},
        {"\\\\?\\D:\\TS\\x", TPlace::Outside},
        {"\\\\nas\\rec\\..\\other", TPlace::Outside},
        {"C:\\", TPlace::Outside},
        {"", TPlace::Outside},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Name(allowed.PlaceOf(c.path)), Name(c.place)) << c.path;
}

TEST(AllowedFolders, AnAllowedFolderThatCannotBeOpenedAllowsNothingBeneathIt) {
    qvtest::TScriptedLister fileSystem;
    fileSystem.Links = {{"D:\\Gone", ""}, {"D:\\Gone\\x", "D:\\Gone\\x"}};
    const TAllowedFolders allowed(fileSystem, {"D:\\Gone"});
    EXPECT_EQ(allowed.PlaceOf("D:\\Gone\\x"), TPlace::Outside);
    EXPECT_EQ(allowed.PlaceOf("D:\\Gone"), TPlace::Unreachable);
}

} // namespace
