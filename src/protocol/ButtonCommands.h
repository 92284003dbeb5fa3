// The command numbers the phone sends as the "button" of "/ButtonDown", as
// the layout assigns them to its buttons: the plug-in's controller buttons,
// the buttons the PC carries out itself, and the page buttons the phone keeps.
#pragma once

#include <cstdint>

namespace qv {

constexpr int32_t CommandViewerButtonCount = 32; // 0..31: the plug-in's controller buttons
// The PC's own buttons.
constexpr int32_t CommandPowerOnWol = 32; // power on (the phone wakes the PC first)
constexpr int32_t CommandPowerOn = 33;
constexpr int32_t CommandPowerOff = 34;
constexpr int32_t CommandTimer = 35;
// Only switch pages on the phone.
constexpr int32_t CommandTerrestrial = 36;
constexpr int32_t CommandBS = 37;
constexpr int32_t CommandCS = 38;
constexpr int32_t CommandFile = 39;
// One past the last command: the phone's answer is "ERROR" from here on.
constexpr int32_t LayoutCommandCount = 40;

} // namespace qv
