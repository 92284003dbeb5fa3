// remocon.dat: the 48-byte header, then ButtonCount button records, all
// integers little-endian, captions in the system's ANSI code page. Each
// record is:
//   int32 kind (0 caption; any other value a picture, 1 when written)
//   int32 n, then n bytes: the caption (n <= 0: empty) or the picture file
//   int32 Size, int32 Command
// Bytes after the last record are ignored.
//
// Every function that reads throws EOpenError or EReadError with a message
// that names the file or the record at fault; nothing is allocated from a
// length before it is known to fit the bytes that are there.
#pragma once

#include <string>

#include "base/ByteStream.h"
#include "layout/LayoutModel.h"

namespace qv {

class IUserMessages;

// The name of the layout file in the program's folder.
extern const char* const LayoutFileName;

// The header alone (start-up). A file shorter than 48 bytes is refused.
TLayoutHeader LoadLayoutHeader(const std::string& path);

// Start-up: LayoutHeader from the file. A file that cannot be read, or is
// shorter than the header, is reported to the user and leaves the header
// empty (no power actions); start-up goes on. False in that case. First
// removes the temporary files "<path>.<pid>.tmp" that saves cut short left.
bool LoadStartupLayoutHeader(const std::string& path, IUserMessages& messages);

// A whole layout into `layout`, whose old buttons are destroyed first. The
// header is read from the file; ButtonCount records follow.
void ReadLayout(TByteReader& stream, TLayout& layout);
// One record into `button` (its picture and caption replaced).
void ReadButton(TByteReader& stream, TButtonInfo& button);
// The whole file, read into memory and then through ReadLayout.
void LoadLayout(const std::string& path, TLayout& layout);

// The header as it stands, except that ButtonCount is always the number of
// buttons written, then every button. A caption that the ANSI code page cannot hold
// is refused with EConvertError: it would otherwise be stored damaged.
void WriteLayout(TByteWriter& stream, const TLayoutHeader& header, const TButtonList& buttons);
inline void WriteLayout(TByteWriter& stream, const TLayout& layout) {
    WriteLayout(stream, layout.Header, layout.Buttons);
}
void WriteButton(TByteWriter& stream, const TButtonInfo& button);
// Replaces the file as a whole (a temporary file beside it, flushed, then
// moved over it), so a crash or a full disk leaves the old file as it was.
void SaveLayout(const std::string& path, const TLayoutHeader& header, const TButtonList& buttons);
inline void SaveLayout(const std::string& path, const TLayout& layout) {
    SaveLayout(path, layout.Header, layout.Buttons);
}

// Destroys the buttons of `layout`.
void FreeLayout(TLayout& layout);

// The editor's forms over the process-wide LayoutHeader and ButtonList (main
// thread only). LoadLayout sets both from the file, or changes neither when
// the file cannot be read; SaveLayout writes them; FreeLayout destroys the
// list and leaves ButtonList null.
void LoadLayout(const std::string& path);
void SaveLayout(const std::string& path);
void FreeLayout();

} // namespace qv
