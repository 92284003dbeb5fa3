// Native builds run the host without TVTest: no viewer window is ever found
// and the shared block is private memory.
#include <vector>

#include "host/HostPlatform.h"
#include "host/ViewerCodes.h"

namespace qv {

namespace {

class TNoViewerPlatform : public IViewerPlatform {
  public:
    uint32_t RegisterMessage(const std::string& name) override {
        return name == ViewerMessageName ? 0xC000 : 0xC001;
    }
    void EnumTopLevelWindows(const std::function<bool(const TTopWindow&)>&) override {}
    bool WindowExists(TWindow) override { return false; }
    intptr_t SendToWindow(TWindow, uint32_t, uintptr_t, intptr_t) override { return 0; }
    bool PostDropFiles(TWindow, const std::vector<uint8_t>&) override { return false; }
    std::unique_ptr<IProcessWait> OpenProcessForWait(uint32_t) override { return nullptr; }
    void SleepMs(int) override {}
    uint8_t* SharedBlock() override { return FBlock.data(); }

  private:
    std::vector<uint8_t> FBlock = std::vector<uint8_t>(SharedBlockSize);
};

} // namespace

std::unique_ptr<IViewerPlatform> CreateViewerPlatform() { return std::make_unique<TNoViewerPlatform>(); }

void WakeMonitor() {}

} // namespace qv
