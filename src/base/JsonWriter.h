// Compact JSON text, written front to back: objects, arrays, keys and
// values, with the commas placed by the writer. Strings are UTF-8 in and
// out; invalid UTF-8 becomes U+FFFD, so a reply is always valid JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The string as a JSON literal, quotes included: '"', '\\' and the control
// characters escaped, everything else as it is.
std::string JsonQuote(std::string_view utf8);

class TJsonWriter {
  public:
    TJsonWriter& BeginObject() { return Open('{'); }
    TJsonWriter& EndObject() { return Close('}'); }
    TJsonWriter& BeginArray() { return Open('['); }
    TJsonWriter& EndArray() { return Close(']'); }
    // The next value belongs to this key of the open object.
    TJsonWriter& Key(std::string_view name);
    TJsonWriter& String(std::string_view utf8);
    TJsonWriter& Int(int64_t value);
    TJsonWriter& Bool(bool value);
    TJsonWriter& Null();

    const std::string& Text() const { return FText; }

  private:
    TJsonWriter& Open(char bracket);
    TJsonWriter& Close(char bracket);
    TJsonWriter& Raw(std::string_view text);
    void BeforeValue();

    std::string FText;
    std::vector<bool> FEmpty; // per open level: nothing written in it yet
    bool FAfterKey = false;
};

} // namespace qv
