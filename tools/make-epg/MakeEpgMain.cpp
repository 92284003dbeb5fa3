// make-epg PLAN OUTPUT [--hold-ms=N]: writes a .dat file of EIT sections as
// the EPG data folder holds them. With --hold-ms the file is written as a
// recorder rewrites it: opened without sharing (on Windows), half written,
// held N ms ("holding" is printed then), then finished and closed.
// The plan is UTF-8 text, one item a line:
//
//   # a comment
//   section TABLE onid=N tsid=N sid=N [version=N] [number=N] [pid=N]
//   event ID START DURATION [free] TITLE
//   text SHORT TEXT
//   item DESCRIPTION | TEXT
//
// TABLE is the table id (0x4E present/following, 0x50.. schedule); numbers
// may be decimal or 0x-hex. START is YYYY-MM-DDTHH:MM[:SS] (Japan time) or
// "unknown", DURATION seconds or "unknown"; "free" sets the free-CA mode;
// TITLE is the rest of the line, "-" for an event without a title. Each
// event belongs to the section line above it; "text" gives the event above
// its short text, each "item" one item of its extended description. Sections go out in order,
// packed into the packets of their PID (0x12 unless given).
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <tuple>

#ifdef _WIN32
#include <windows.h>
#endif

#include "EitWriter.h"
#include "base/TextConv.h"

using namespace qv;

namespace {

long Number(const std::string& text) {
    size_t used = 0;
    const long value = std::stol(text, &used, 0);
    if (used != text.size()) throw std::invalid_argument("not a number: " + text);
    return value;
}

TEitSectionPlan ReadSection(std::istringstream& line, uint16_t& pid) {
    TEitSectionPlan s;
    std::string word;
    line >> word;
    s.TableId = uint8_t(Number(word));
    pid = 0x12;
    while (line >> word) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos) throw std::invalid_argument("expected key=value: " + word);
        const std::string key = word.substr(0, eq);
        const long value = Number(word.substr(eq + 1));
        if (key == "onid")
            s.OriginalNetworkId = uint16_t(value);
        else if (key == "tsid")
            s.TransportStreamId = uint16_t(value);
        else if (key == "sid")
            s.ServiceId = uint16_t(value);
        else if (key == "version")
            s.Version = uint8_t(value);
        else if (key == "number")
            s.SectionNumber = uint8_t(value);
        else if (key == "pid")
            pid = uint16_t(value);
        else
            throw std::invalid_argument("unknown key: " + key);
    }
    return s;
}

TEitEventPlan ReadEvent(std::istringstream& line) {
    TEitEventPlan e;
    std::string start, duration, word;
    line >> word >> start >> duration;
    e.EventId = uint16_t(Number(word));
    if (start == "unknown") {
        e.StartKnown = false;
    } else {
        char t = 0;
        if (std::sscanf(start.c_str(), "%d-%d-%d%c%d:%d:%d", &e.Year, &e.Month, &e.Day, &t, &e.Hour,
                        &e.Minute, &e.Second) < 6 ||
            t != 'T')
            throw std::invalid_argument("not a start time: " + start);
    }
    if (duration == "unknown")
        e.DurationKnown = false;
    else
        e.DurationSec = uint32_t(Number(duration));
    std::string title;
    std::getline(line >> std::ws, title);
    if (title.rfind("free ", 0) == 0 || title == "free") {
        e.FreeCA = true;
        title = title.size() > 5 ? title.substr(5) : "";
    }
    if (title == "-")
        e.HasTitle = false;
    else
        e.Title = Utf8ToUtf16(title);
    return e;
}

void ReadEventDetail(const std::string& kind, std::istringstream& line, TEitEventPlan& e) {
    std::string rest;
    std::getline(line >> std::ws, rest);
    if (kind == "text") {
        e.Text = Utf8ToUtf16(rest);
        return;
    }
    const size_t bar = rest.find(" | ");
    if (bar == std::string::npos) throw std::invalid_argument("expected DESCRIPTION | TEXT");
    e.Items.emplace_back(Utf8ToUtf16(rest.substr(0, bar)), Utf8ToUtf16(rest.substr(bar + 3)));
}

std::string MakePackets(std::istream& in) {
    std::ostringstream out;
    std::vector<std::pair<uint16_t, TEitSectionPlan>> sections;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::istringstream line(text);
        std::string kind;
        if (!(line >> kind) || kind[0] == '#') continue;
        try {
            if (kind == "section") {
                uint16_t pid;
                TEitSectionPlan s = ReadSection(line, pid);
                sections.emplace_back(pid, std::move(s));
            } else if (kind == "event" && !sections.empty()) {
                sections.back().second.Events.push_back(ReadEvent(line));
            } else if ((kind == "text" || kind == "item") && !sections.empty() &&
                       !sections.back().second.Events.empty()) {
                ReadEventDetail(kind, line, sections.back().second.Events.back());
            } else {
                throw std::invalid_argument("expected a section or an event");
            }
        } catch (const std::exception& e) {
            throw std::runtime_error("line " + std::to_string(number) + ": " + e.what());
        }
    }
    // Each table's last section number, as the sections give it.
    std::map<std::tuple<uint16_t, uint16_t, uint16_t, uint8_t>, uint8_t> last;
    auto table = [](const TEitSectionPlan& s) {
        return std::make_tuple(s.OriginalNetworkId, s.TransportStreamId, s.ServiceId, s.TableId);
    };
    for (auto& [pid, s] : sections)
        last[table(s)] = std::max(last[table(s)], s.SectionNumber);
    std::map<uint16_t, TTsPacketWriter> writers;
    std::vector<uint16_t> order;
    for (auto& [pid, s] : sections) {
        s.LastSectionNumber = last[table(s)];
        if (writers.find(pid) == writers.end()) {
            writers.emplace(pid, TTsPacketWriter(pid));
            order.push_back(pid);
        }
        writers.at(pid).AddSection(BuildEitSection(s));
    }
    for (uint16_t pid : order) {
        const std::vector<uint8_t> packets = writers.at(pid).Finish();
        out.write(reinterpret_cast<const char*>(packets.data()), std::streamsize(packets.size()));
    }
    return out.str();
}

// The output file, open for writing; on Windows no other program may open it
// meanwhile, as with a recorder that is writing it.
class TOutput {
  public:
    explicit TOutput(const std::filesystem::path& path) {
#ifdef _WIN32
        FHandle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (FHandle == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot write " + path.u8string());
#else
        FFile.open(path, std::ios::binary);
        if (!FFile) throw std::runtime_error("cannot write " + path.u8string());
#endif
    }
    ~TOutput() {
#ifdef _WIN32
        CloseHandle(FHandle);
#endif
    }
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    void Write(std::string_view bytes) {
#ifdef _WIN32
        DWORD written = 0;
        if (!WriteFile(FHandle, bytes.data(), DWORD(bytes.size()), &written, nullptr) ||
            written != bytes.size())
            throw std::runtime_error("cannot write the output");
#else
        if (!FFile.write(bytes.data(), std::streamsize(bytes.size())).flush())
            throw std::runtime_error("cannot write the output");
#endif
    }

  private:
#ifdef _WIN32
    HANDLE FHandle;
#else
    std::ofstream FFile;
#endif
};

int Run(const std::vector<std::filesystem::path>& args) {
    long holdMs = -1;
    std::vector<std::filesystem::path> files;
    for (const auto& a : args) {
        const std::string text = a.u8string();
        if (text.rfind("--hold-ms=", 0) == 0)
            holdMs = std::strtol(text.c_str() + 10, nullptr, 10);
        else
            files.push_back(a);
    }
    if (files.size() != 2 || holdMs < -1) {
        std::cerr << "usage: make-epg PLAN OUTPUT.dat [--hold-ms=N]\n";
        return 2;
    }
    try {
        std::ifstream in(files[0], std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + files[0].u8string());
        const std::string packets = MakePackets(in);
        TOutput out(files[1]);
        if (holdMs < 0) {
            out.Write(packets);
            return 0;
        }
        const std::string_view all(packets);
        const size_t half = all.size() / 2;
        out.Write(all.substr(0, half));
        std::cout << "holding" << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        out.Write(all.substr(half));
    } catch (const std::exception& e) {
        std::cerr << "make-epg: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return Run(std::vector<std::filesystem::path>(argv + 1, argv + argc));
}
#else
int main(int argc, char** argv) {
    return Run(std::vector<std::filesystem::path>(argv + 1, argv + argc));
}
#endif
