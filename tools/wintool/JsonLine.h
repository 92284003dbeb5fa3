// One JSON object written field by field and printed as a single ASCII line
// (everything outside ASCII escaped), so that any reader's code page works.
#pragma once

#include <string>

class TJsonLine {
  public:
    TJsonLine& Field(const char* name, const std::wstring& text);
    TJsonLine& Field(const char* name, long long number);
    TJsonLine& Flag(const char* name, bool value);
    // A nested value written already (an object or an array).
    TJsonLine& Raw(const char* name, const std::string& json);
    std::string Text() const { return "{" + FBody + "}"; }
    void Print() const;

  private:
    void Name(const char* name);
    std::string FBody;
};

std::string JsonArray(const std::string& items); // items: values joined by ","
