/*
 * Reads and writes the layout file: a header of twelve 32-bit fields, then ButtonCount button
 * records. Each record holds a kind, a length-prefixed picture or caption, a size and a command.
 * Reading goes through TByteReader, and short or inconsistent data becomes EReadError, which the
 * path-taking loaders rewrap with the file's path. Writing builds the whole file in a TByteWriter,
 * raising EConvertError for values the format cannot hold, then stores it with WriteFileAtomic.
 * The overloads without a layout argument work on the shared LayoutHeader and ButtonList.
 */
#include "layout/LayoutFile.h"

#include <limits>

#include "base/Errors.h"
#include "base/TextConv.h"
#include "platform/File.h"
#include "platform/UserMessages.h"

namespace qv {

const char* const LayoutFileName = "remocon.dat";

namespace {

constexpr size_t HeaderBytes = sizeof(TLayoutHeader);

// The length is checked once up front, so a short file gives one message with both counts. The
// field order must match WriteHeader.
TLayoutHeader ReadHeader(TByteReader& stream) {
    if (stream.Remaining() < HeaderBytes)
        throw EReadError("The layout header needs " + std::to_string(HeaderBytes) +
                         " bytes; only " + std::to_string(stream.Remaining()) + " are there");
    TLayoutHeader h;
    h.Width = stream.I32LE();
    h.Height = stream.I32LE();
    h.Columns = stream.I32LE();
    h.ButtonCount = stream.I32LE();
    // Floats are stored as their raw 32-bit patterns.
    h.ButtonHeight = FloatFromBits(stream.U32LE());
    h.HSpacing = FloatFromBits(stream.U32LE());
    h.VSpacing = FloatFromBits(stream.U32LE());
    h.FixedRows = stream.I32LE();
    h.BackColor = stream.I32LE();
    h.BackColor2 = stream.I32LE();
    h.PowerOffAction = stream.I32LE();
    h.TimerAction = stream.I32LE();
    return h;
}

// Must write the fields in exactly the order ReadHeader reads them.
void WriteHeader(TByteWriter& stream, const TLayoutHeader& h) {
    for (int32_t v : {h.Width, h.Height, h.Columns, h.ButtonCount})
        stream.I32LE(v);
    for (float v : {h.ButtonHeight, h.HSpacing, h.VSpacing})
        stream.U32LE(FloatBits(v));
    for (int32_t v : {h.FixedRows, h.BackColor, h.BackColor2, h.PowerOffAction, h.TimerAction})
        stream.I32LE(v);
}

// A record's length field, checked against the bytes that are left before
// anything is allocated for it.
size_t CheckedLength(int32_t n, const TByteReader& stream, const char* what) {
    // For example, n = 100 with 40 bytes left throws before anything is allocated or read.
    if (n < 0)
        throw EReadError(std::string("The ") + what + " length is negative (" + std::to_string(n) +
                         ")");
    if (static_cast<size_t>(n) > stream.Remaining())
        throw EReadError(std::string("The ") + what + " length is " + std::to_string(n) +
                         " bytes; only " + std::to_string(stream.Remaining()) +
                         " bytes are left in the file");
    return static_cast<size_t>(n);
}

// The file's length fields are signed 32-bit, so sizes above INT32_MAX are refused rather than
// truncated.
int32_t LengthField(size_t size, const char* what) {
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw EConvertError(std::string("The ") + what + " is too large for the layout file");
    return static_cast<int32_t>(size);
}

std::string WithPath(const std::string& path, const char* message) {
    return "\"" + path + "\": " + message;
}

} // namespace

// Only EReadError gains the path prefix; errors from ReadFileBytes pass unchanged.
TLayoutHeader LoadLayoutHeader(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    TByteReader stream(bytes);
    try {
        return ReadHeader(stream);
    } catch (const EReadError& e) {
        throw EReadError(WithPath(path, e.what()));
    }
}

bool LoadStartupLayoutHeader(const std::string& path, IUserMessages& messages) {
    RemoveStaleTemporaries(path); // the leftovers of saves cut short
    try {
        // On any of the caught errors the shared header is reset to its default, the message is
        // shown, and false is returned.
        LayoutHeader.Set(LoadLayoutHeader(path));
        return true;
    } catch (const EQuorvaneError& e) {
        LayoutHeader.Set(TLayoutHeader{});
        messages.ShowError(e.what());
        return false;
    }
}

// Any nonzero kind reads as a picture. The record not chosen is cleared so a reused button cannot
// keep both.
void ReadButton(TByteReader& stream, TButtonInfo& button) {
    const int32_t kind = stream.I32LE();
    if (kind != 0) {
        // A caption length of 0 or less reads as empty, but a picture has
        // no such meaning: a negative length is damage.
        const size_t n = CheckedLength(stream.I32LE(), stream, "picture");
        const uint8_t* bytes = stream.Bytes(n);
        button.PictureFile = std::make_unique<std::vector<uint8_t>>(bytes, bytes + n);
        button.Text.clear();
    } else {
        const int32_t n = stream.I32LE();
        button.Text =
            n > 0 ? AnsiToUtf8(stream.String(CheckedLength(n, stream, "caption"))) : std::string();
        button.PictureFile.reset();
    }
    // The decoded image no longer matches the newly read content, so it is freed.
    button.FreeImage();
    button.Size = stream.I32LE();
    button.Command = stream.I32LE();
}

// The header is set before the buttons are read. A failure leaves `layout` holding the buttons
// read so far.
void ReadLayout(TByteReader& stream, TLayout& layout) {
    FreeLayout(layout);
    layout.Header = ReadHeader(stream);
    const int32_t count = layout.Header.ButtonCount;
    if (count < 0)
        throw EReadError("The layout's button count is negative (" + std::to_string(count) + ")");
    for (int32_t i = 0; i < count; ++i) {
        auto button = std::make_unique<TButtonInfo>();
        try {
            ReadButton(stream, *button);
        } catch (const EReadError& e) {
            // For example: "Button 3 of 10: The picture length is negative (-1)".
            throw EReadError("Button " + std::to_string(i + 1) + " of " + std::to_string(count) +
                             ": " + e.what());
        }
        layout.Buttons.push_back(std::move(button));
    }
}

void LoadLayout(const std::string& path, TLayout& layout) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    TByteReader stream(bytes);
    try {
        ReadLayout(stream, layout);
    } catch (const EReadError& e) {
        throw EReadError(WithPath(path, e.what()));
    }
}

// Pictures are written with kind 1, captions with kind 0. A caption the code page cannot hold
// exactly throws rather than being saved altered.
void WriteButton(TByteWriter& stream, const TButtonInfo& button) {
    if (button.PictureFile) {
        const std::vector<uint8_t>& picture = *button.PictureFile;
        stream.I32LE(1);
        stream.I32LE(LengthField(picture.size(), "picture"));
        stream.Bytes(picture.data(), picture.size());
    } else {
        bool lossy = false;
        const std::string ansi = Utf8ToAnsi(button.Text, &lossy);
        if (lossy)
            throw EConvertError("The caption \"" + button.Text +
                                "\" holds characters that the system's code page cannot store");
        stream.I32LE(0);
        stream.I32LE(LengthField(ansi.size(), "caption"));
        stream.String(ansi);
    }
    stream.I32LE(button.Size);
    stream.I32LE(button.Command);
}

void WriteLayout(TByteWriter& stream, const TLayoutHeader& header, const TButtonList& buttons) {
    // The count always matches the records written, whatever the header
    // held: a mismatch would make the file unreadable.
    TLayoutHeader counted = header;
    counted.ButtonCount = LengthField(buttons.size(), "button list");
    WriteHeader(stream, counted);
    for (const auto& button : buttons)
        WriteButton(stream, *button);
}

// Nothing touches the file until the whole layout has been encoded, so a conversion error leaves
// the old file intact.
void SaveLayout(const std::string& path, const TLayoutHeader& header, const TButtonList& buttons) {
    TByteWriter stream;
    WriteLayout(stream, header, buttons);
    WriteFileAtomic(path, stream.Data().data(), stream.Size());
}

void FreeLayout(TLayout& layout) {
    layout.Buttons.clear();
}

// Parsed into a local layout first, so the shared header and list change only after the whole file
// read cleanly.
void LoadLayout(const std::string& path) {
    TLayout layout;
    LoadLayout(path, layout);
    LayoutHeader.Set(layout.Header);
    ButtonList = std::make_unique<TButtonList>(std::move(layout.Buttons));
}

void SaveLayout(const std::string& path) {
    // With no list loaded, an empty one is written, giving a file with ButtonCount 0.
    static const TButtonList NoButtons;
    SaveLayout(path, LayoutHeader.Get(), ButtonList ? *ButtonList : NoButtons);
}

void FreeLayout() {
    ButtonList.reset();
}

} // namespace qv
