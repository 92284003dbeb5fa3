// An ini file held in memory: sections and keys matched without regard to
// letter case, values kept in file order. Read in the ANSI code page, or in
// UTF-8 or UTF-16 by the file's byte-order mark, and written back the way it
// was read; saving replaces the file atomically.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/TextFileEncoding.h"

namespace qv {

class TIniFile {
  public:
    // Reads the file; a missing file gives an empty ini (defaults apply).
    // Throws EOpenError when it cannot be opened, EReadError when it cannot
    // be read or holds no text in its encoding.
    void LoadFromFile(const std::string& path);
    void LoadFromText(const std::string& utf8);
    // In the encoding the file was read in (a new file: the ANSI code page).
    void SaveToFile(const std::string& path) const;
    TTextEncoding Encoding() const { return FEncoding; }
    std::string ToText() const; // UTF-8, CR LF line ends

    bool ValueExists(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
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
    TTextEncoding FEncoding = TTextEncoding::Ansi;
};

} // namespace qv
