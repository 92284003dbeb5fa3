// Quorvane's view of the shared block "Halvexa SharedMemory", as the tests'
// sender uses it: created or opened, the whole block mapped.
#pragma once

#include "protocol/HalvexaProtocol.h"

#include <windows.h>

#include <cstdint>
#include <string>

class TSharedBlock {
  public:
    static constexpr DWORD SIZE = halvexa::SharedBlockSize;

    TSharedBlock() = default;
    TSharedBlock(const TSharedBlock&) = delete;
    TSharedBlock& operator=(const TSharedBlock&) = delete;
    ~TSharedBlock();

    // Creates the block, or opens it when the plug-in came first.
    bool Open();
    bool Existed() const { return FExisted; }
    // Whether any process holds the block now; never creates it.
    static bool Exists();

    // Zeroes the first 2 * n + 2 bytes, then copies the n code units to offset 0.
    void WriteString(const std::wstring& text);
    std::wstring ReadString() const; // up to the first NUL
    void WriteInt32(size_t offset, int32_t value);
    void Fill(uint8_t byte);
    bool HoldsOnly(uint8_t byte) const;

  private:
    HANDLE FMap = nullptr;
    uint8_t* FView = nullptr;
    bool FExisted = false;
};
