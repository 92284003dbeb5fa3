// What the encoder draws, read back by a real reader: each symbol written
// as a picture and decoded by zbarimg (Debian's zbar-tools). Native only:
// the Windows build has no reader to call.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <cstdio>
#include <fstream>
#include <string>

#include "common/TempDir.h"
#include "qr/QrCode.h"
#include "qr/QrVersion.h"

namespace qv {
namespace {

constexpr int PixelsPerModule = 4;

// A plain PBM (1 is black) with the quiet zone around the symbol.
void WritePbm(const TQrCode& code, const std::string& path) {
    const int modules = code.Size + 2 * QrQuietZone;
    const int pixels = modules * PixelsPerModule;
    std::string text = "P1\n" + std::to_string(pixels) + " " + std::to_string(pixels) + "\n";
    for (int y = 0; y < pixels; ++y) {
        for (int x = 0; x < pixels; ++x) {
            const int row = y / PixelsPerModule - QrQuietZone;
            const int column = x / PixelsPerModule - QrQuietZone;
            const bool inside = row >= 0 && row < code.Size && column >= 0 && column < code.Size;
            text += inside && code.Dark(row, column) ? '1' : '0';
        }
        text += '\n';
    }
    std::ofstream(path, std::ios::binary) << text;
}

// What zbarimg reads from the picture, without the line end it adds.
std::string Decode(const std::string& path) {
    std::string command =
        "zbarimg --raw -q --nodbus -Sdisable -Sqrcode.enable '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "<zbarimg did not start>";
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    int status = pclose(pipe);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return status == 0 ? out : "<zbarimg read nothing>";
}

TEST(QrDecode, ZbarimgReadsWhatIsDrawn) {
    ASSERT_EQ(std::system("command -v zbarimg >/dev/null"), 0)
        << "zbarimg is missing: scripts/setup installs zbar-tools";
    std::string fqdn;
    while (fqdn.size() < 240)
        fqdn += "living-room-pc.";
    const std::string texts[] = {
        "http://192.168.1.23:45000/",
        "http://quorvane-living-room-pc-with-a-rather-long-host-name-here:45000/",
        "http://" + fqdn + "example:50123/",
        "http://10.0.0.2:8080/",
        "A",
    };
    qvtest::TTempDir dir;
    int count = 0;
    auto check = [&](const std::string& text) {
        const TQrCode code = EncodeQrCode(text);
        const std::string path = dir.Path("qr" + std::to_string(count++) + ".pbm");
        WritePbm(code, path);
        EXPECT_EQ(Decode(path), text) << "version " << code.Version << ", mask " << code.Mask;
    };
    for (const std::string& text : texts)
        check(text);
    // Every block structure the versions change through, filled to the brim,
    // including the ones with version information (7 and up).
    for (int version : {1, 2, 5, 6, 7, 9, 10, 14, 21, 27, 32, 40}) {
        const int countBits = version <= 9 ? 8 : 16;
        const size_t capacity =
            static_cast<size_t>((QrDataCodewordsM(version) * 8 - 4 - countBits) / 8);
        std::string text;
        while (text.size() < capacity)
            text += static_cast<char>('a' + text.size() % 26);
        ASSERT_EQ(QrVersionFor(text.size()), version);
        ASSERT_NE(QrVersionFor(text.size() + 1), version);
        check(text);
    }
}

} // namespace
} // namespace qv

#endif
