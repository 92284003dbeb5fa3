// Reading a settings file that has grown large (an editor's accident, a
// script that appended a key on every run): ReadSettings on files of 5, 10
// and 20 MB of distinct keys, of one key repeated, and of sections. The time
// must grow in proportion to the size.
//
//   settings_bench [MB]   the largest size (default 20)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "settings/SettingsFile.h"

using namespace qv;

namespace {

// About `bytes` of lines made by line(i), after the [System] head.
std::string MakeFile(size_t bytes, const std::function<std::string(size_t)>& line) {
    std::string text = "[System]\r\nPort=45001\r\n";
    for (size_t i = 0; text.size() < bytes; ++i)
        text += line(i);
    return text;
}

double ReadMs(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    TSettings s = ReadSettings(path);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (s.Port != 45001) std::fprintf(stderr, "settings_bench: the file was not read\n");
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    const size_t largest = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
    const std::string path =
        (std::filesystem::temp_directory_path() / "settings_bench.ini").string();
    const struct {
        const char* Name;
        std::function<std::string(size_t)> Line;
    } kinds[] = {
        {"distinct keys", [](size_t i) { return "Key" + std::to_string(i) + "=value\r\n"; }},
        {"one key repeated", [](size_t) { return std::string("dir=D:\\TS\r\n"); }},
        {"sections", [](size_t i) { return "[Section" + std::to_string(i) + "]\r\nk=v\r\n"; }},
    };
    std::printf("%-18s %8s %10s\n", "file", "MB", "ms");
    for (const auto& kind : kinds) {
        for (size_t mb = largest / 4; mb <= largest; mb *= 2) {
            if (mb == 0) continue;
            std::ofstream(path, std::ios::binary) << MakeFile(mb << 20, kind.Line);
            std::printf("%-18s %8zu %10.0f\n", kind.Name, mb, ReadMs(path));
            std::fflush(stdout);
        }
    }
    std::filesystem::remove(path);
    return 0;
}
