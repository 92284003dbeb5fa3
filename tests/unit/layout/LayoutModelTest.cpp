/*
 * Checks the layout model's texts for commands and actions, the header shared between threads, and
 * a button's release of its decoded image. The shared header is written with Set and read with Get
 * and with its own action accessors, also while another thread keeps calling Set.
 */
#include "layout/LayoutModel.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/AlignedAlloc.h"

using namespace qv;

TEST(LayoutModel, CommandTexts) {
    // Commands 0 to 31 give numbered button texts and 32 to 39 give named ones; values outside
    // 0..39, such as 40 or -1, give the empty text.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "ボタン1"},   {31, "ボタン32"}, {32, "電源ON(WOL有り)"},
        {33, "電源ON"},   {34, "電源OFF"},  {35, "タイマー"},
        {36, "地デジ"},   {37, "BS"},       {38, "CS"},
        {39, "ファイル"}, {40, ""},         {-1, ""},
    };
    for (const auto& [command, text] : cases)
        EXPECT_EQ(LayoutCommandText(command), text) << command;
}

TEST(LayoutModel, ActionTexts) {
    EXPECT_STREQ(LayoutActionTexts[ActionNone], "None");
    EXPECT_STREQ(LayoutActionTexts[ActionShutdown], "シャットダウン");
    EXPECT_STREQ(LayoutActionTexts[ActionHibernate], "休止");
    EXPECT_STREQ(LayoutActionTexts[ActionSleep], "スリープ");
    EXPECT_STREQ(LayoutActionTexts[ActionMonitorOff], "モニタOFF");
}

TEST(LayoutModel, SharedHeaderKeepsItsActionsWithTheHeader) {
    TSharedLayoutHeader shared;
    // Before any Set, both actions read as 0.
    EXPECT_EQ(shared.PowerOffAction(), 0);
    EXPECT_EQ(shared.TimerAction(), 0);
    TLayoutHeader h{};
    h.Width = 720;
    h.PowerOffAction = ActionShutdown;
    h.TimerAction = ActionMonitorOff;
    shared.Set(h);
    EXPECT_EQ(shared.PowerOffAction(), ActionShutdown);
    EXPECT_EQ(shared.TimerAction(), ActionMonitorOff);
    EXPECT_EQ(shared.Get().Width, 720);
}

TEST(LayoutModel, ActionsAreReadWhileTheHeaderChanges) {
    TSharedLayoutHeader shared;
    std::thread writer([&] {
        TLayoutHeader h{};
        for (int i = 0; i < 20000; ++i) {
            // The modulo keeps every written value within the action range that the reader checks.
            h.PowerOffAction = h.TimerAction = i % LayoutActionCount;
            shared.Set(h);
        }
    });
    for (int i = 0; i < 20000; ++i) {
        const TLayoutHeader h = shared.Get();
        ASSERT_EQ(h.PowerOffAction, h.TimerAction); // never half of one Set and half of another
        const int32_t action = shared.TimerAction();
        ASSERT_TRUE(action >= 0 && action < LayoutActionCount);
    }
    writer.join();
}

TEST(LayoutModel, ButtonFreesItsDecodedImage) {
    TButtonInfo button;
    button.Image.Pixels = static_cast<uint8_t*>(AlignedAlloc(256, 64));
    button.Image.Width = 4;
    // After FreeImage, Pixels is null and Width is 0, so the same button can hold a new image.
    button.FreeImage();
    EXPECT_EQ(button.Image.Pixels, nullptr);
    EXPECT_EQ(button.Image.Width, 0);
    button.Image.Pixels =
        static_cast<uint8_t*>(AlignedAlloc(256, 64)); // freed by the destructor (ASan checks)
}
