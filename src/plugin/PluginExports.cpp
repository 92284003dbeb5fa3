// The library entry and the four entry points TVTest calls. They forward
// to the one plug-in object that lives as long as the library is loaded.
#include "TVTestPluginClass.h"

namespace {

TVTest::CTVTestPlugin* g_pPlugin = nullptr;

void DeletePlugin() {
    delete g_pPlugin;
    g_pPlugin = nullptr;
}

} // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved) {
    switch (fdwReason) {
    case DLL_PROCESS_ATTACH:
        g_pPlugin = CreatePluginClass();
        return g_pPlugin != nullptr;
    case DLL_PROCESS_DETACH:
        DeletePlugin(); // still there when TVTFinalize was never called
        break;
    }
    return TRUE;
}

// A TVTest that calls after TVTFinalize finds no object: it gets 0 instead of a crash.
__declspec(dllexport) DWORD WINAPI TVTGetVersion() {
    return g_pPlugin ? g_pPlugin->GetVersion() : 0;
}

__declspec(dllexport) BOOL WINAPI TVTGetPluginInfo(TVTest::PluginInfo* pInfo) {
    return g_pPlugin && pInfo && g_pPlugin->GetPluginInfo(pInfo);
}

__declspec(dllexport) BOOL WINAPI TVTInitialize(TVTest::PluginParam* pParam) {
    if (!g_pPlugin || !pParam) return FALSE;
    g_pPlugin->SetPluginParam(pParam);
    return g_pPlugin->Initialize();
}

__declspec(dllexport) BOOL WINAPI TVTFinalize() {
    if (!g_pPlugin) return FALSE;
    const bool result = g_pPlugin->Finalize();
    DeletePlugin();
    return result;
}

} // extern "C"
