// TVTest as far as the plug-in object sees it: the parameter block's callback
// records each request and answers it as the test says.
#pragma once

#include "TVTestPlugin.h"

#include <map>
#include <string>
#include <vector>

struct TRequest {
    UINT Message;
    LPARAM Param1, Param2;
    std::wstring Text; // the string Param1 points to, for the requests that pass one
};

class TFakeTVTest {
  public:
    TFakeTVTest();

    TVTest::PluginParam Param{};
    std::vector<TRequest> Requests;
    std::map<UINT, LRESULT> Answers; // requests not listed are answered TRUE
    std::wstring DriverPath = L"C:\\TVTest\\BonDriver_X.dll";
    // Message 4 copies as much of it as the caller's Size asks for.
    TVTest::ChannelInfo Channel{};

    TVTest::EventCallbackFunc EventCallback = nullptr;
    void* EventClientData = nullptr;
    TVTest::WindowMessageCallbackFunc MessageCallback = nullptr;
    void* MessageUserData = nullptr;
    const TVTest::ControllerInfo* Controller = nullptr;

    LRESULT Enable(bool enable);
    // Offers a window message as TVTest's main window does: whether a plug-in
    // handled it, and the result it stored.
    bool Deliver(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    std::vector<UINT> Messages() const;

  private:
    static LRESULT CALLBACK Callback(TVTest::PluginParam* pParam, UINT message, LPARAM lParam1,
                                     LPARAM lParam2);
    LRESULT On(UINT message, LPARAM lParam1, LPARAM lParam2);
};
