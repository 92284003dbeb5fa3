// An ini file held in memory: sections and keys matched without regard to
// letter case, values kept in file order. Read from and written to the ANSI
// code page; saving replaces the file atomically.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class TIniFile {
  public:
    // Reads the file; a missing file gives an empty ini (defaults apply).
    void LoadFromFile(const std::string& path);
    void LoadFromText(const std::string& utf8);
    void SaveToFile(const std::string& path) const;
    std::string ToText() const; // UTF-8, CR LF line ends

    bool ValueExists(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
    // Signed decimal; an absent key or a value that is no integer gives the fallback.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
    // Stored as an integer: any non-zero number is true.
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

    // Sets the value; a new key is appended to its section, an existing one
    // keeps its place but takes the given spelling.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    void EraseSection(const std::string& section);

  private:
    struct TEntry {
        std::string key, value;
    };
    struct TSection {
        std::string name;
        std::vector<TEntry> entries;
    };
    const TEntry* Find(const std::string& section, const std::string& key) const;
    TSection& SectionFor(const std::string& section);

    std::vector<TSection> sections_;
};

} // namespace qv
