/*
 * Maps the named, pagefile-backed shared block of SIZE bytes for the sender. Open must succeed
 * before any read or write, because those methods work on FView directly. The destructor unmaps
 * the view and closes the handle, whichever of the two exists.
 */
#include "SharedBlock.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr const wchar_t* BLOCK_NAME = halvexa::SharedBlockNameW;
}

TSharedBlock::~TSharedBlock() {
    if (FView) UnmapViewOfFile(FView);
    if (FMap) CloseHandle(FMap);
}

bool TSharedBlock::Open() {
    FMap = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SIZE, BLOCK_NAME);
    if (!FMap) return false;
    // GetLastError must be read right after CreateFileMappingW. It tells whether another process
    // had already created the block, even though the call succeeded.
    FExisted = GetLastError() == ERROR_ALREADY_EXISTS;
    FView = static_cast<uint8_t*>(MapViewOfFile(FMap, FILE_MAP_ALL_ACCESS, 0, 0, SIZE));
    return FView != nullptr;
}

bool TSharedBlock::Exists() {
    HANDLE map = OpenFileMappingW(FILE_MAP_READ, FALSE, BLOCK_NAME);
    if (!map) return false;
    CloseHandle(map);
    return true;
}

void TSharedBlock::WriteString(const std::wstring& text) {
    // At most SIZE / 2 - 1 units are copied, so the terminating NUL always fits inside the block.
    const size_t units = std::min<size_t>(text.size(), SIZE / sizeof(wchar_t) - 1);
    std::memset(FView, 0, units * sizeof(wchar_t) + sizeof(wchar_t));
    std::memcpy(FView, text.data(), units * sizeof(wchar_t));
}

std::wstring TSharedBlock::ReadString() const {
    const wchar_t* text = reinterpret_cast<const wchar_t*>(FView);
    // wcsnlen stops at the end of the block when no NUL is present, for instance after Fill with a
    // non-zero byte.
    return std::wstring(text, wcsnlen(text, SIZE / sizeof(wchar_t)));
}

void TSharedBlock::WriteInt32(size_t offset, int32_t value) {
    std::memcpy(FView + offset, &value, sizeof value);
}

void TSharedBlock::Fill(uint8_t byte) {
    std::memset(FView, byte, SIZE);
}

bool TSharedBlock::HoldsOnly(uint8_t byte) const {
    return std::all_of(FView, FView + SIZE, [byte](uint8_t b) { return b == byte; });
}
