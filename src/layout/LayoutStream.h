// The layout stream: the body of "/GetRemoconData", from which the phone
// draws its remote-control screen. Every integer is 32 bits, most
// significant byte first; floats travel as their 32-bit pattern.
//
//   head (32 bytes): Columns, ButtonCount, ButtonHeight, HSpacing, VSpacing,
//                    FixedRows, BackColor, BackColor2
//   then per button, in grid order:
//     caption: 0, n, n bytes of UTF-8 (an empty caption is " "), Size, Command
//     picture: 1, n, n bytes of PNG, Command
//
// A picture is placed on a canvas whose height follows the button's Size,
// scaled in linear light to the phone's button height and sent as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ByteStream.h"
#include "imaging/Resize.h"
#include "layout/LayoutModel.h"

namespace qv {

class IUserMessages;
class TMultiThread;
class TPreparedPictureCache;
class TPreparedPictureStore;

// The version of what PreparePicture makes (placing, scaling, the 8-bit
// samples, the PNG writer's settings) that stored pictures carry: raise it
// with every change that alters the bytes prepared for the same picture and
// settings, so that pictures kept on disk by an older program are not sent.
constexpr uint32_t PicturePreparationVersion = 1;

// What one build needs from outside.
struct TLayoutStreamSetup {
    std::string ProgramDir;            // the folder the codec library is loaded from
    IUserMessages* Messages = nullptr; // shows the library's load failure (none: silent)
    int32_t Processors = 0;            // workers of the build's pool; 0: one per processor
    // Pictures prepared by earlier builds, shared with later ones; none: no reuse.
    TPreparedPictureCache* Pictures = nullptr;
    // The same kept on disk between runs, asked after `Pictures`; none: not used.
    TPreparedPictureStore* Store = nullptr;
};

// Appends the whole stream for `layout`. The build makes its own pool and
// resizers and holds the codec library for its duration; pictures found in
// `setup.Pictures`, or else in `setup.Store`, are taken from there, and when
// all are, the build needs neither. A picture prepared here is stored in
// both for the next build.
//
// A picture button whose picture cannot be prepared (no reader decodes its
// bytes, the codec library is missing, its header claims more than 64 MB of
// decoded samples, or the picture it would send exceeds 64 MB of 16-bit
// samples) is sent as a caption button with an empty caption,
// so the phone's grid keeps its place and the button still sends its command.
// With the library at hand such a refusal is kept in `setup.Pictures` too.
void BuildLayoutStream(TByteWriter& stream, const TLayout& layout, const TLayoutStreamSetup& setup);

// "/GetRemoconData": the layout file read into a layout of the request's
// own (never the editor's), and its stream. Throws EOpenError or EReadError
// when the file cannot be read.
std::string LayoutStreamOfFile(const std::string& path, const TLayoutStreamSetup& setup);

// Appends one button's record. For a picture button `png` is its prepared
// picture, or null when it could not be prepared.
void WriteButtonRecord(TByteWriter& stream, const TButtonInfo& button,
                       const std::vector<uint8_t>* png);

// A picture file as the phone gets it: decoded, placed on its canvas,
// scaled to the height of one button (from the header's Width and
// ButtonHeight) and encoded as PNG into `png`. False when it cannot be done.
// The canvas is never made at its own size: the picture is scaled to its
// part of the result and placed there, so no more pixels are made than the
// phone gets.
// Scales on `pool`'s workers, or on the calling thread without one.
bool PreparePicture(const std::vector<uint8_t>& file, int32_t size, const TLayoutHeader& header,
                    TResizer& resizer, TMultiThread* pool, std::vector<uint8_t>& png);

// The pictures of a layout the editor is saving, which it holds decoded
// (`Image`), prepared as a request would prepare them from the saved file
// and kept in `store`, so that the first request after the edit finds them
// there. Buttons without a decoded picture are left to the request. Uses
// `setup`'s program folder and processors; throws what preparing throws.
void StoreEditedPictures(const TButtonList& buttons, const TLayoutHeader& header,
                         TPreparedPictureStore& store, const TLayoutStreamSetup& setup);

// A resizer as every layout build uses it: Lanczos-2 both ways, linear light.
std::unique_ptr<TResizer> NewLayoutResizer();

void WriteBE32(TByteWriter& stream, uint32_t value);
inline void WriteBE32(TByteWriter& stream, int32_t value) {
    WriteBE32(stream, static_cast<uint32_t>(value));
}
// UTF-8 text (as held in memory): its byte length, then its bytes.
void WriteUtf8Text(TByteWriter& stream, const std::string& text);

} // namespace qv
