// The phone's remote-control layout as data: one header and a list of
// buttons. The layout lives on disk in remocon.dat (LayoutFile.h); in memory
// there is the process-wide header with the two power actions, and whatever
// copies of the whole layout the editor and each layout request load.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imaging/ImageData.h"
#include "protocol/ButtonCommands.h"

namespace qv {

// The 48 bytes at the start of remocon.dat, little-endian, no padding. All
// lengths are in phone pixels scaled from Width; percentages are of Width.
struct TLayoutHeader {
    int32_t Width;          // phone screen width in pixels
    int32_t Height;         // phone screen height (the editor's view only)
    int32_t Columns;        // buttons per row
    int32_t ButtonCount;    // button records that follow in the file
    float ButtonHeight;     // button height, percent of Width
    float HSpacing;         // gap between neighbouring buttons, percent of Width
    float VSpacing;         // gap between rows, percent of Width
    int32_t FixedRows;      // rows above the volume and position sliders
    int32_t BackColor;      // 0x00BBGGRR behind the fixed rows and the sliders
    int32_t BackColor2;     // 0x00BBGGRR behind the rows below the sliders
    int32_t PowerOffAction; // TLayoutAction: the power-off button without a viewer
    int32_t TimerAction;    // TLayoutAction: the timer button without a viewer, and the timer's end
};
static_assert(sizeof(float) == 4, "float32 fields");
static_assert(sizeof(TLayoutHeader) == 48, "TLayoutHeader is the file's 48-byte header");
static_assert(offsetof(TLayoutHeader, Columns) == 8 &&
                  offsetof(TLayoutHeader, ButtonHeight) == 16 &&
                  offsetof(TLayoutHeader, FixedRows) == 28 &&
                  offsetof(TLayoutHeader, PowerOffAction) == 40 &&
                  offsetof(TLayoutHeader, TimerAction) == 44,
              "TLayoutHeader field offsets");

// The 32-bit pattern of a float field, as the file and the stream carry it.
inline uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline float FloatFromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// What the power-off and timer buttons do while the viewer is not running.
// Any other value does nothing.
enum TLayoutAction : int32_t {
    ActionNone = 0,
    ActionShutdown = 1,
    ActionHibernate = 2,
    ActionSleep = 3,
    ActionMonitorOff = 4,
};
constexpr int32_t LayoutActionCount = 5;
// The editor's list texts, by code: "None", "シャットダウン", ...
extern const char* const LayoutActionTexts[LayoutActionCount];

// The editor's list text of a command ("ボタン1" .. "ボタン32", "電源ON(WOL有り)",
// ...); empty for a number outside 0..39.
std::string LayoutCommandText(int32_t command);

// The part of a button that only the open editor has (its preview panel and
// paint box, the saved window procedure, the rendered faces). The editor
// derives from this; the button owns and destroys it.
class TButtonEditorObjects {
  public:
    virtual ~TButtonEditorObjects() = default;
};

// One button of the grid. A picture button is one with PictureFile; its Text
// is then empty.
class TButtonInfo {
  public:
    TButtonInfo() = default;
    virtual ~TButtonInfo();
    TButtonInfo(const TButtonInfo&) = delete;
    TButtonInfo& operator=(const TButtonInfo&) = delete;

    bool IsPicture() const { return PictureFile != nullptr; }
    // Frees the decoded Image and clears the record.
    void FreeImage();

    std::string Text;      // the caption, UTF-8 (ANSI code page in the file)
    int32_t Size = 0;      // caption or picture size, percent of the button height
    bool Selected = false; // editor only
    std::unique_ptr<TButtonEditorObjects> EditorObjects; // editor only
    std::unique_ptr<std::vector<uint8_t>> PictureFile;   // the dropped file's bytes, unchanged
    TImageData Image{};                                  // editor only: PictureFile decoded
    int32_t Command = 0;                                 // 0..39, see the Command constants
};

using TButtonList = std::vector<std::unique_ptr<TButtonInfo>>;

// One whole layout: what a layout request builds its stream from, and what
// the editor works on.
struct TLayout {
    TLayoutHeader Header{};
    TButtonList Buttons;
};

// The process-wide header. Start-up and the editor set it on the main
// thread; the HTTP threads and the sleep timer read the two actions at any
// time, so each is one atomic value and the whole header is copied under a
// lock.
class TSharedLayoutHeader {
  public:
    TLayoutHeader Get() const;
    void Set(const TLayoutHeader& header);
    int32_t PowerOffAction() const { return FPowerOffAction.load(std::memory_order_acquire); }
    int32_t TimerAction() const { return FTimerAction.load(std::memory_order_acquire); }

  private:
    mutable std::mutex FLock;
    TLayoutHeader FHeader{};
    std::atomic<int32_t> FPowerOffAction{0};
    std::atomic<int32_t> FTimerAction{0};
};

// All zero (no actions) until start-up reads remocon.dat.
extern TSharedLayoutHeader LayoutHeader;

// The editor's working copy of the buttons (main thread only): null except
// between LoadLayout/ReadLayout and FreeLayout. Layout requests never use it;
// each loads a TLayout of its own.
extern std::unique_ptr<TButtonList> ButtonList;

} // namespace qv
