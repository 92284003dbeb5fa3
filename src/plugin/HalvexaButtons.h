// The controller Halvexa registers with TVTest: 32 buttons without a picture.
// The phone's commands 0 to 31 press them by index.
#pragma once

#include "TVTestPlugin.h"

constexpr int HALVEXA_BUTTON_COUNT = 32;
extern const TVTest::ControllerButtonInfo ControllerButtons[HALVEXA_BUTTON_COUNT];
