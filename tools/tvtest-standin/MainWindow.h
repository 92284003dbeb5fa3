// The stand-in's windows: the main window of class "TVTest Window" that
// plug-ins and Quorvane talk to, and the optional full-screen window.
#pragma once

#include "StandIn.h"

// wParam of WM_COPYDATA that carries a control command (UTF-16 text) for the stand-in.
constexpr ULONG_PTR STANDIN_CONTROL_COPYDATA = 0x51565349; // "QVSI"

// The main window, created hidden; plug-ins are loaded afterwards and given its handle.
HWND CreateMainWindow(TStandIn& standIn, HINSTANCE instance);
// Shows the main window unless it is to stay hidden, then the full-screen window when asked for.
void ShowStandInWindows(TStandIn& standIn, HINSTANCE instance);
