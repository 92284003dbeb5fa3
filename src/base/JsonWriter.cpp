/*
 * Builds JSON text by appending to FText as calls arrive. Every value, key and opening bracket
 * first passes through BeforeValue. It uses the FEmpty stack, one flag per open level, and the
 * FAfterKey flag to decide whether a comma must come first. Callers pair Begin and End calls and
 * put Key before each object member; the writer itself does not check nesting.
 */
#include "base/JsonWriter.h"

#include "base/TextConv.h"

namespace qv {

std::string JsonQuote(std::string_view utf8) {
    static const char Hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (size_t i = 0; i < utf8.size();) {
        // Decoding first turns invalid UTF-8 into U+FFFD, so the literal is always valid UTF-8.
        const char32_t cp = DecodeUtf8(utf8, i);
        switch (cp) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (cp < 0x20) {
                out += "\\u00";
                out += Hex[cp >> 4];
                out += Hex[cp & 15];
            } else {
                AppendUtf8(out, cp);
            }
        }
    }
    return out + '"';
}

void TJsonWriter::BeforeValue() {
    // A value right after its key takes no comma; Key already did the comma check for the member.
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    if (!FEmpty.empty()) {
        // The first item of a level only clears the flag; every later item is preceded by a comma.
        // At top level the stack is empty and nothing is added.
        if (!FEmpty.back()) FText += ',';
        FEmpty.back() = false;
    }
}

TJsonWriter& TJsonWriter::Open(char bracket) {
    BeforeValue();
    FText += bracket;
    FEmpty.push_back(true);
    return *this;
}

// Close skips BeforeValue, so no comma goes before a closing bracket.
TJsonWriter& TJsonWriter::Close(char bracket) {
    FText += bracket;
    if (!FEmpty.empty()) FEmpty.pop_back();
    return *this;
}

TJsonWriter& TJsonWriter::Key(std::string_view name) {
    BeforeValue();
    FText += JsonQuote(name);
    FText += ':';
    FAfterKey = true;
    return *this;
}

TJsonWriter& TJsonWriter::Raw(std::string_view text) {
    BeforeValue();
    FText += text;
    return *this;
}

TJsonWriter& TJsonWriter::String(std::string_view utf8) {
    return Raw(JsonQuote(utf8));
}

TJsonWriter& TJsonWriter::Int(int64_t value) {
    return Raw(std::to_string(value));
}

TJsonWriter& TJsonWriter::Bool(bool value) {
    return Raw(value ? "true" : "false");
}

TJsonWriter& TJsonWriter::Null() {
    return Raw("null");
}

} // namespace qv
