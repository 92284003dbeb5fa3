/*
 * Stands in for the plugin host. The plugin's calls reach Callback, which finds the fake through
 * the parameter block's internal-data pointer and hands each call to On. On records every message,
 * returns the scripted answer from Answers or TRUE, and keeps the callbacks and controller the
 * plugin registers. Enable and Deliver later use those callbacks to call back into the plugin, so
 * the plugin must register them first.
 */
#include "FakeTVTest.h"

#include <algorithm>
#include <cstring>

TFakeTVTest::TFakeTVTest() {
    Param.Callback = Callback;
    Param.pInternalData = this;
}

LRESULT CALLBACK TFakeTVTest::Callback(TVTest::PluginParam* pParam, UINT message, LPARAM lParam1,
                                       LPARAM lParam2) {
    return static_cast<TFakeTVTest*>(pParam->pInternalData)->On(message, lParam1, lParam2);
}

LRESULT TFakeTVTest::On(UINT message, LPARAM lParam1, LPARAM lParam2) {
    TRequest request{message, lParam1, lParam2, {}};
    const auto answer = Answers.find(message);
    LRESULT result = answer == Answers.end() ? TRUE : answer->second;
    switch (message) {
    case TVTest::MESSAGE_SETEVENTCALLBACK:
        EventCallback = reinterpret_cast<TVTest::EventCallbackFunc>(lParam1);
        EventClientData = reinterpret_cast<void*>(lParam2);
        break;
    case TVTest::MESSAGE_SETWINDOWMESSAGECALLBACK:
        MessageCallback = reinterpret_cast<TVTest::WindowMessageCallbackFunc>(lParam1);
        MessageUserData = reinterpret_cast<void*>(lParam2);
        break;
    case TVTest::MESSAGE_REGISTERCONTROLLER:
        Controller = reinterpret_cast<const TVTest::ControllerInfo*>(lParam1);
        break;
    case TVTest::MESSAGE_SETDRIVERNAME:
    case TVTest::MESSAGE_ADDLOG:
    case TVTest::MESSAGE_ONCONTROLLERBUTTONDOWN:
        request.Text = reinterpret_cast<const wchar_t*>(lParam1);
        break;
    case TVTest::MESSAGE_GETCURRENTCHANNELINFO: {
        auto* info = reinterpret_cast<TVTest::ChannelInfo*>(lParam1);
        // Copies Channel after its leading size field, bounded by the smaller of the caller's size
        // and Channel's, so a smaller caller struct receives a prefix.
        const DWORD size = std::min<DWORD>(info->Size, sizeof Channel);
        std::memcpy(reinterpret_cast<char*>(info) + sizeof(DWORD),
                    reinterpret_cast<const char*>(&Channel) + sizeof(DWORD), size - sizeof(DWORD));
        break;
    }
    case TVTest::MESSAGE_GETDRIVERFULLPATHNAME: {
        wchar_t* buffer = reinterpret_cast<wchar_t*>(lParam1);
        std::copy(DriverPath.begin(), DriverPath.end(), buffer);
        buffer[DriverPath.size()] = L'\0';
        // With no scripted answer, the result is the path's length in characters.
        if (answer == Answers.end()) result = static_cast<LRESULT>(DriverPath.size());
        break;
    }
    }
    Requests.push_back(request);
    return result;
}

LRESULT TFakeTVTest::Enable(bool enable) {
    // Calls the stored event callback directly, so MESSAGE_SETEVENTCALLBACK must have been handled
    // first.
    return EventCallback(TVTest::EVENT_PLUGINENABLE, enable ? 1 : 0, 0, EventClientData);
}

bool TFakeTVTest::Deliver(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // result is preset to -1, which it keeps when no callback is registered. The return value is
    // false in that case, otherwise whatever the plugin's callback returns.
    result = -1;
    return MessageCallback &&
           MessageCallback(nullptr, msg, wParam, lParam, &result, MessageUserData);
}

std::vector<UINT> TFakeTVTest::Messages() const {
    std::vector<UINT> messages;
    for (const TRequest& request : Requests)
        messages.push_back(request.Message);
    return messages;
}
