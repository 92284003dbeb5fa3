// The stand-in's journal: one JSON object per line, each written through to
// the file at once so that a test can read it while the stand-in runs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds one JSON object, keys in the order they are added. Strings are UTF-8.
class TJsonLine {
  public:
    explicit TJsonLine(const std::string& event) { Str("event", event); }

    TJsonLine& Str(const std::string& key, const std::string& value);
    TJsonLine& Str(const std::string& key, const wchar_t* value); // null gives null
    TJsonLine& Int(const std::string& key, int64_t value);
    TJsonLine& Bool(const std::string& key, bool value);
    TJsonLine& Null(const std::string& key);
    TJsonLine& StrList(const std::string& key, const std::vector<std::string>& values);
    TJsonLine& Raw(const std::string& key, const std::string& json); // an already formed value

    std::string Text() const { return FText + "}"; }
    static std::string Quote(const std::string& utf8);

  private:
    TJsonLine& Key(const std::string& key);
    std::string FText = "{";
};

class TJournal {
  public:
    TJournal() = default;
    TJournal(const TJournal&) = delete;
    TJournal& operator=(const TJournal&) = delete;
    ~TJournal();

    // Appends to the file, so runs started one after another share one journal.
    bool Open(const std::string& path);
    void Write(const TJsonLine& line);

  private:
    HANDLE FFile = INVALID_HANDLE_VALUE;
};
