#include "JsonLine.h"

#include <cstdio>

namespace {

std::string Quote(const std::wstring& text) {
    std::string out = "\"";
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c) & 0xFFFF);
            out += escaped;
        }
    }
    return out + "\"";
}

} // namespace

void TJsonLine::Name(const char* name) {
    if (!FBody.empty()) FBody += ",";
    FBody += "\"" + std::string(name) + "\":";
}

TJsonLine& TJsonLine::Field(const char* name, const std::wstring& text) {
    Name(name);
    FBody += Quote(text);
    return *this;
}

TJsonLine& TJsonLine::Field(const char* name, long long number) {
    Name(name);
    FBody += std::to_string(number);
    return *this;
}

TJsonLine& TJsonLine::Flag(const char* name, bool value) {
    Name(name);
    FBody += value ? "true" : "false";
    return *this;
}

TJsonLine& TJsonLine::Raw(const char* name, const std::string& json) {
    Name(name);
    FBody += json;
    return *this;
}

void TJsonLine::Print() const {
    std::printf("%s\n", Text().c_str());
    std::fflush(stdout);
}

std::string JsonArray(const std::string& items) { return "[" + items + "]"; }
