/*
 * Builds journal lines as JSON text one key at a time and appends them to a shared file. Every
 * TJsonLine setter goes through Key, which adds the separating comma and the quoted key, then
 * appends its value; Text closes the object. TJournal opens the file for appending and writes each
 * finished line with a single call.
 */
#include "Journal.h"

#include "base/JsonWriter.h"
#include "base/TextConv.h"

#include <cstdio>

TJsonLine& TJsonLine::Key(const std::string& key) {
    // FText starts as "{", so a size above one means a member is already written and the next key
    // needs a comma first.
    if (FText.size() > 1) FText += ',';
    FText += Quote(key) + ':';
    return *this;
}

TJsonLine& TJsonLine::Str(const std::string& key, const std::string& value) {
    Key(key).FText += Quote(value);
    return *this;
}

TJsonLine& TJsonLine::Str(const std::string& key, const wchar_t* value) {
    // A null pointer becomes JSON null rather than an empty string; otherwise the UTF-16 text is
    // narrowed to UTF-8 before quoting.
    return value ? Str(key, qv::Narrow(value)) : Null(key);
}

TJsonLine& TJsonLine::Int(const std::string& key, int64_t value) {
    Key(key).FText += std::to_string(value);
    return *this;
}

TJsonLine& TJsonLine::Bool(const std::string& key, bool value) {
    Key(key).FText += value ? "true" : "false";
    return *this;
}

TJsonLine& TJsonLine::Null(const std::string& key) {
    Key(key).FText += "null";
    return *this;
}

TJsonLine& TJsonLine::StrList(const std::string& key, const std::vector<std::string>& values) {
    std::string list = "[";
    for (const std::string& value : values)
        list += (list.size() > 1 ? "," : "") + Quote(value);
    return Raw(key, list + "]");
}

TJsonLine& TJsonLine::Raw(const std::string& key, const std::string& json) {
    Key(key).FText += json;
    return *this;
}

std::string TJsonLine::Quote(const std::string& utf8) {
    return qv::JsonQuote(utf8);
}

TJournal::~TJournal() {
    if (FFile != INVALID_HANDLE_VALUE) CloseHandle(FFile);
}

bool TJournal::Open(const std::string& path) {
    // FILE_APPEND_DATA without other write access puts every WriteFile at the end of the file, and
    // the share flags let tests read, write or delete the journal while it is open.
    FFile = CreateFileW(qv::Widen(path).c_str(), FILE_APPEND_DATA,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return FFile != INVALID_HANDLE_VALUE;
}

// One WriteFile per line: readers never see half a line from this process.
void TJournal::Write(const TJsonLine& line) {
    // A journal whose Open failed, or was never called, drops lines without a sign.
    if (FFile == INVALID_HANDLE_VALUE) return;
    const std::string text = line.Text() + "\n";
    DWORD written = 0;
    WriteFile(FFile, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}
