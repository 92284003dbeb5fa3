// The EPG library loaded at run time. Load and unload happen on the main
// thread while the servers are stopped, so the process-wide state needs no lock.
#include <memory>

#include "epglib/EpgApi.h"
#include "platform/DynamicLibrary.h"
#include "platform/File.h"

namespace qv {

namespace {

using TInitialize = uint32_t(QV_EPG_API*)(int32_t, uint32_t*);
using TUnInitialize = uint32_t(QV_EPG_API*)(uint32_t);
using TAddTSPacket = uint32_t(QV_EPG_API*)(uint32_t, const uint8_t*, uint32_t);
using TGetServiceList = uint32_t(QV_EPG_API*)(uint32_t, uint32_t*, const TEpgServiceRecord**);
// The 16-bit ids travel as 32-bit arguments.
using TGetEpgInfoList = uint32_t(QV_EPG_API*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*,
                                              const TEpgEventRecord**);

// Each override forwards its arguments unchanged to the entry point that Load resolved, so it is
// only meaningful on an object whose Load returned true.
class TEpgDll : public IEpgLibrary {
  public:
    bool Load(const std::string& path) {
        // Returns false when the file is missing, the library does not load, or any of the five
        // entry points is absent; LoadEpgDll then discards the object, so a partly resolved
        // library is never published.
        if (!FileExists(path) || !FLibrary.Load(path)) return false;
        FInitialize = FLibrary.Function<TInitialize>("InitializeEP");
        FUnInitialize = FLibrary.Function<TUnInitialize>("UnInitializeEP");
        FAddTSPacket = FLibrary.Function<TAddTSPacket>("AddTSPacketEP");
        FGetServiceList = FLibrary.Function<TGetServiceList>("GetServiceListEpgDBEP");
        FGetEpgInfoList = FLibrary.Function<TGetEpgInfoList>("GetEpgInfoListEP");
        return FInitialize && FUnInitialize && FAddTSPacket && FGetServiceList && FGetEpgInfoList;
    }

    uint32_t InitializeEP(int32_t asyncFlag, uint32_t* id) override {
        return FInitialize(asyncFlag, id);
    }
    uint32_t UnInitializeEP(uint32_t id) override { return FUnInitialize(id); }
    uint32_t AddTSPacketEP(uint32_t id, const uint8_t* data, uint32_t size) override {
        return FAddTSPacket(id, data, size);
    }
    uint32_t GetServiceListEpgDBEP(uint32_t id, uint32_t* count,
                                   const TEpgServiceRecord** list) override {
        return FGetServiceList(id, count, list);
    }
    // The 16-bit ids widen to the 32-bit arguments that the exported function takes.
    uint32_t GetEpgInfoListEP(uint32_t id, uint16_t onid, uint16_t tsid, uint16_t sid,
                              uint32_t* count, const TEpgEventRecord** list) override {
        return FGetEpgInfoList(id, onid, tsid, sid, count, list);
    }

  private:
    TDynamicLibrary FLibrary;
    TInitialize FInitialize = nullptr;
    TUnInitialize FUnInitialize = nullptr;
    TAddTSPacket FAddTSPacket = nullptr;
    TGetServiceList FGetServiceList = nullptr;
    TGetEpgInfoList FGetEpgInfoList = nullptr;
};

// The one loaded library; empty when none is loaded or the last load failed.
std::unique_ptr<TEpgDll> g_epgDll;

} // namespace

bool LoadEpgDll(const std::string& path) {
    // The previous library is released first, so after a failed load EpgDll returns null rather
    // than the old library.
    UnloadEpgDll();
    auto dll = std::make_unique<TEpgDll>();
    if (!dll->Load(path)) return false;
    g_epgDll = std::move(dll);
    return true;
}

void UnloadEpgDll() {
    g_epgDll.reset();
}

// The pointer stops being valid at the next UnloadEpgDll or LoadEpgDll, since both destroy the
// object it points to.
IEpgLibrary* EpgDll() {
    return g_epgDll.get();
}

} // namespace qv
