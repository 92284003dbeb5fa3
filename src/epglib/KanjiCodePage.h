// Code page 932 for the kanji table: iconv's CP932 natively,
// MultiByteToWideChar with code page 932 on Windows.
#pragma once

#include <cstdint>

namespace qv {

class TKanjiCodePage {
  public:
    TKanjiCodePage();
    ~TKanjiCodePage();
    TKanjiCodePage(const TKanjiCodePage&) = delete;
    TKanjiCodePage& operator=(const TKanjiCodePage&) = delete;

    // The character of one double-byte code; 0 when the code page has none
    // (or, natively, when iconv lacks CP932).
    char16_t Decode(uint8_t lead, uint8_t trail);

  private:
    void* FHandle = nullptr;
};

} // namespace qv
