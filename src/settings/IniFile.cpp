/*
 * Parses ini text into an ordered list of sections, each an ordered list of key and value pairs,
 * and writes it back with CR LF line ends. LoadFromFile decodes the bytes through DecodeTextFile
 * and keeps the encoding so that SaveToFile writes the same one. LoadFromText and ToText work on
 * UTF-8 text only. The readers and writers find sections and keys by a linear, case-insensitive
 * search of the same list. The writers add a missing section or key at the end of its list.
 */
#include "settings/IniFile.h"

#include <unordered_map>
#include <unordered_set>

#include "base/Errors.h"
#include "base/StrUtil.h"
#include "platform/File.h"

namespace qv {

void TIniFile::LoadFromFile(const std::string& path) {
    // The contents and the encoding are reset before anything can fail, so a missing file or a
    // failed decode leaves an empty ini that saves in the ANSI code page.
    sections_.clear();
    FEncoding = TTextEncoding::Ansi;
    if (!FileExists(path)) return;
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    TDecodedText text;
    try {
        text = DecodeTextFile(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const EReadError& e) {
        throw EReadError("Cannot read file \"" + path + "\". " + e.what());
    }
    LoadFromText(text.Utf8);
    FEncoding = text.Encoding;
}

void TIniFile::LoadFromText(const std::string& utf8) {
    sections_.clear();
    // Sections and keys met so far, by their letter-case-folded names, so
    // that a large file loads in linear time.
    std::unordered_map<std::string, size_t> sectionIndex;
    std::vector<std::unordered_set<std::string>> keysSeen;
    size_t current = 0;
    bool inSection = false;
    size_t pos = 0;
    // The loop runs one past the last character so that a final line without a line break is still
    // read; CR, LF and CR LF each end a line, so "a\r\nb" gives the lines "a" and "b".
    while (pos <= utf8.size()) {
        size_t end = utf8.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = utf8.size();
        std::string line = Trim(std::string_view(utf8).substr(pos, end - pos));
        pos = end + 1;
        if (end < utf8.size() && utf8[end] == '\r' && pos < utf8.size() && utf8[pos] == '\n') ++pos;

        // Blank lines and lines starting with ';' are skipped; comments are not kept, so ToText
        // never writes them back.
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            std::string name = Trim(std::string_view(line).substr(1, line.size() - 2));
            // A repeated section name, such as [System] after [system], reopens the first section:
            // its keys are added there and the first spelling is kept.
            auto [it, added] = sectionIndex.emplace(LowerAscii(name), sections_.size());
            if (added) {
                sections_.push_back({name, {}});
                keysSeen.emplace_back();
            }
            current = it->second, inSection = true;
            continue;
        }
        size_t eq = line.find('=');
        // Keys before the first section header and lines without '=' are dropped; the key ends at
        // the first '=', so the value may itself contain '='.
        if (!inSection || eq == std::string::npos) continue;
        std::string key = Trim(std::string_view(line).substr(0, eq));
        // The first of two equal keys is the one that counts.
        if (keysSeen[current].insert(LowerAscii(key)).second)
            sections_[current].entries.push_back(
                {key, Trim(std::string_view(line).substr(eq + 1))});
    }
}

std::string TIniFile::ToText() const {
    std::string out;
    for (const TSection& s : sections_) {
        // A blank line separates sections, and an empty ini gives an empty string.
        if (!out.empty()) out += "\r\n";
        out += "[" + s.name + "]\r\n";
        for (const TEntry& e : s.entries)
            out += e.key + "=" + e.value + "\r\n";
    }
    return out;
}

void TIniFile::SaveToFile(const std::string& path) const {
    std::string bytes = EncodeTextFile(ToText(), FEncoding);
    WriteFileAtomic(path, bytes.data(), bytes.size());
}

const TIniFile::TEntry* TIniFile::Find(const std::string& section, const std::string& key) const {
    for (const TSection& s : sections_) {
        if (!SameText(s.name, section)) continue;
        for (const TEntry& e : s.entries)
            if (SameText(e.key, key)) return &e;
    }
    return nullptr;
}

TIniFile::TSection& TIniFile::SectionFor(const std::string& section) {
    // A missing section is appended at the end with the caller's spelling; the returned reference
    // lasts only until sections_ grows again.
    for (TSection& s : sections_)
        if (SameText(s.name, section)) return s;
    sections_.push_back({section, {}});
    return sections_.back();
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    return Find(section, key) != nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
    const TEntry* e = Find(section, key);
    return e ? e->value : fallback;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                              int32_t fallback) const {
    const TEntry* e = Find(section, key);
    return e ? StrToIntDef(e->value, fallback) : fallback;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    // The fallback is passed on as 1 or 0, so a value such as "yes", which is not an integer,
    // gives the fallback, and "2" gives true.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    TSection& s = SectionFor(section);
    for (TEntry& e : s.entries) {
        if (SameText(e.key, key)) {
            e.key = key;
            e.value = value;
            return;
        }
    }
    s.entries.push_back({key, value});
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::EraseSection(const std::string& section) {
    // Only the first section whose name matches is removed; a missing section leaves the ini
    // unchanged.
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (SameText(sections_[i].name, section)) {
            sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

} // namespace qv
