/*
 * Builds one JSON object as text in FBody: each Field, Flag or Raw call has Name write the
 * separator and the quoted key, then appends the value. Text adds the braces.
 */
#include "JsonLine.h"

#include "JsonText.h"

#include <cstdio>

void TJsonLine::Name(const char* name) {
    // A comma goes only before the second and later fields, so a line with no fields prints as {}.
    if (!FBody.empty()) FBody += ",";
    FBody += "\"" + std::string(name) + "\":";
}

TJsonLine& TJsonLine::Field(const char* name, const std::wstring& text) {
    Name(name);
    FBody += JsonString(text);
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

std::string JsonArray(const std::string& items) {
    return "[" + items + "]";
}
