// The phone's buttons that act on the PC rather than on the viewer (power
// on, power off, timer). The main window carries them out: its own thread
// handles the two posted messages, the launcher starts TVTest, and the
// power actions come from the layout header.
#pragma once

#include "host/viewer/ViewerPlatform.h"

namespace qv {

class IHostActions {
  public:
    virtual ~IHostActions() = default;
    // While a viewer runs: hand the button to the main window.
    virtual void PostPowerButton() = 0;
    virtual void PostTimerButton(TWindow viewer) = 0;
    // Without a viewer: "power on" wakes the monitor and starts TVTest ...
    virtual void MonitorOn() = 0;
    virtual bool LaunchViewer() = 0; // false when TVTest could not be started
    // ... and "power off" and "timer" run the layout's actions at once.
    // False when nothing started ("none", or a program that failed).
    virtual bool RunPowerOffAction() = 0;
    virtual bool RunTimerAction() = 0;
};

// Buttons that act on nothing: a host without a main window (benchmarks, tests).
class TNoHostActions : public IHostActions {
  public:
    void PostPowerButton() override {}
    void PostTimerButton(TWindow) override {}
    void MonitorOn() override {}
    bool LaunchViewer() override { return false; }
    bool RunPowerOffAction() override { return false; }
    bool RunTimerAction() override { return false; }
};

} // namespace qv
