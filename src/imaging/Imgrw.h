// The bridge to the image library (imglib): loading it, the callbacks the
// program hands to it, the readers and the writer that wrap its calls, the
// format tests that choose a reader, and the conversions that bring every
// decoded picture into a form the resampler accepts.
//
// A "memory stream" here is the whole file's bytes; the format tests take a
// TByteReader because they read from the start and seek back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ByteStream.h"
#include "imglib/ImageData.h"

namespace qv {

class IUserMessages;
class TMultiThread;

// ---- Loading (ImgrwLibrary.cpp) ----

// Loads the library from `programDir` (trailing separator or not), looks
// up its functions and hands it the callbacks. When it cannot be loaded the
// user sees the system's reason in a box titled "LoadLibrary Error", and the
// result is false. Every call counts as one hold, successful or not: each
// owner calls UnloadImageLibrary once when it ends, and the library stays
// loaded until the last hold is given back.
bool LoadImageLibrary(const std::string& programDir, IUserMessages& messages);
void UnloadImageLibrary();
// With `keep`, a loaded library stays loaded when the last hold is given
// back (and a later load finds it there); without, it is freed at once if no
// one holds it. A long-running host keeps it: every load of the library runs
// the static start-up of its own C++ runtime, which takes blocks from the
// process heap that no unload gives back (about 66 KB a load, the
// exception-handling reserve among them), so loading it for each request
// would grow the process without end.
void KeepImageLibraryLoaded(bool keep);
bool ImageLibraryLoaded();
// The address of one of the library's functions looked up at load (the
// codec functions and the six resize-info functions); null while unloaded or
// when the library lacks it.
void* ImageLibraryProc(const char* name);
// The library's log lines ("where: what"), the latest ones. Nothing in the
// program shows them; they help when a picture will not decode.
std::vector<std::string> ImageLibraryMessages();

// The file name of the library in the program's folder.
extern const char* const kImageLibraryFileName;

// ---- Format tests (ImgrwFormats.cpp); both seek back to the start ----

// The PNG signature's first four bytes. A stream shorter than four bytes
// raises EReadError.
bool IsPngData(TByteReader& stream);
// A JPEG start-of-image followed by segments up to a start-of-frame marker.
// A stream that ends inside the walk raises EReadError.
bool IsJpegData(TByteReader& stream);

// The bytes of samples a PNG or JPEG file's header says its picture decodes
// to (width x height x channels as delivered, 16-bit PNG samples twice), so a
// caller can refuse a picture before the decoder allocates for it; -1 for
// other formats and for headers that cannot be read.
int64_t ClaimedDecodedBytes(const std::vector<uint8_t>& file);

// ---- Readers and the writer (ImgrwReaders.cpp) ----

// Each decodes a whole file held in memory. On success `image` holds the
// picture (8 bits, pixels the caller's to free with AlignedFree); on failure
// it is left as it was.
bool ReadPngStream(const std::vector<uint8_t>& stream, TImageData& image);
bool ReadJpegStream(const std::vector<uint8_t>& stream, TImageData& image);
bool ReadWicStream(const std::vector<uint8_t>& stream, TImageData& image);
// The same from a file (UTF-8 path); false also when it cannot be read.
bool ReadPngFile(const std::string& path, TImageData& image);
bool ReadJpegFile(const std::string& path, TImageData& image);
bool ReadWicFile(const std::string& path, TImageData& image);

// Appends a PNG file of the 8-bit `image` to `stream`, compressed at
// `level` (zlib's 0..9; 9, the smallest file, for pictures written once).
bool WritePngStream(std::vector<uint8_t>& stream, const TImageData& image, int32_t level = 9);

// A button's stored picture, whatever its format, as 1, 3 or 4 channels
// (ink JPEGs become colour, gray and alpha becomes colour and alpha).
// `image` must be zeroed by the caller and stays zeroed when nothing decodes it.
void DecodeImage(const std::vector<uint8_t>& stream, TImageData& image);
// The same for a dropped file: formats other than PNG and JPEG only when the
// library's general decoder says it takes the file. False when nothing did.
bool DecodeImageFile(const std::string& path, TImageData& image);
// The same for the bytes already read from the file at `path`.
bool DecodeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, TImageData& image);

// ---- Conversions (ImgrwConvert.cpp), in place ----

// 2 channels (gray, alpha) to 4 (gray, gray, gray, alpha); false and no
// change for other channel counts, and when the new buffer cannot be had.
bool GrayAlphaToBgra(TImageData& image);
// 4 channels as an ink JPEG delivers them to 3 colour channels, each scaled
// by the fourth; false and no change for other channel counts, and when the
// new buffer cannot be had.
bool CmykToBgr(TImageData& image);
// 16-bit samples on the 0..16320 scale (bits 14, a resize's result) to 8-bit
// samples, rounded to the nearest level, in the same buffer with the same
// stride; nothing for 8-bit images.
// With a pool (the one the picture was resized on) its workers share the rows.
void ImageTo8Bit(TImageData& image, TMultiThread* pool = nullptr);

} // namespace qv
