/*
 * Defines the process-wide layout header and the editor's button list, the editor's texts for
 * actions and commands, and how a button releases its decoded picture. Get and Set copy the whole
 * header under one lock, while Set also publishes the two power actions as atomics, so they can be
 * read without the lock.
 */
#include "layout/LayoutModel.h"

#include "platform/AlignedAlloc.h"

namespace qv {

TSharedLayoutHeader LayoutHeader;
std::unique_ptr<TButtonList> ButtonList;

const char* const LayoutActionTexts[LayoutActionCount] = {
    "None", "シャットダウン", "休止", "スリープ", "モニタOFF",
};

std::string LayoutCommandText(int32_t command) {
    static const char* const Special[] = {
        "電源ON(WOL有り)", "電源ON", "電源OFF", "タイマー", "地デジ", "BS", "CS", "ファイル",
    };
    static_assert(sizeof Special / sizeof *Special == LayoutCommandCount - CommandViewerButtonCount,
                  "one text for every command after the viewer's buttons");
    if (command < 0 || command >= LayoutCommandCount) return std::string();
    // Viewer buttons are numbered from 1: command 0 gives "ボタン1". The first command after them
    // maps to Special[0].
    if (command < CommandViewerButtonCount) return "ボタン" + std::to_string(command + 1);
    return Special[command - CommandViewerButtonCount];
}

TButtonInfo::~TButtonInfo() {
    FreeImage();
}

void TButtonInfo::FreeImage() {
    AlignedFree(Image.Pixels);
    // Nulls Pixels, so the destructor's call after an explicit FreeImage never passes the freed
    // block again.
    Image = TImageData{};
}

TLayoutHeader TSharedLayoutHeader::Get() const {
    std::lock_guard<std::mutex> hold(FLock);
    return FHeader;
}

void TSharedLayoutHeader::Set(const TLayoutHeader& header) {
    std::lock_guard<std::mutex> hold(FLock);
    FHeader = header;
    // Release stores pair with the acquire loads in PowerOffAction and TimerAction, so those
    // readers need no lock.
    FPowerOffAction.store(header.PowerOffAction, std::memory_order_release);
    FTimerAction.store(header.TimerAction, std::memory_order_release);
}

} // namespace qv
