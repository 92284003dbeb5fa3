#include "layout/LayoutStream.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include "platform/AlignedAlloc.h"
#include "imaging/Imgrw.h"
#include "imaging/MultiThread.h"
#include "imaging/Resize.h"
#include "imaging/WeightSetter.h"
#include "layout/LayoutFile.h"
#include "layout/PreparedPictureCache.h"
#include "layout/PreparedPictureStore.h"
#include "platform/UserMessages.h"

namespace qv {

namespace {

constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();

// The pictures are compressed anew for every request: zlib's fastest level
// costs a twentieth of the time of its smallest (level 9 is pathological on
// the long runs of a canvas's empty rows) for files about a fifth larger.
constexpr int32_t StreamPngLevel = 1;

// What the prepared-picture cache keeps for a refused picture.
const std::vector<uint8_t> NoPicture;

// Owns the pixels of one image record.
struct TImageHold {
    TImageData Image{};
    TImageHold() = default;
    TImageHold(const TImageHold&) = delete;
    TImageHold& operator=(const TImageHold&) = delete;
    ~TImageHold() { AlignedFree(Image.Pixels); }
};

// One hold on the codec library for the whole build.
struct TImageLibraryHold {
    explicit TImageLibraryHold(const TLayoutStreamSetup& setup) {
        struct TSilent : IUserMessages {
            void ShowError(const std::string&) override {}
            void ShowWarning(const std::string&, const std::string&) override {}
        } silent;
        Loaded = LoadImageLibrary(setup.ProgramDir, setup.Messages ? *setup.Messages : silent);
    }
    ~TImageLibraryHold() { UnloadImageLibrary(); }
    bool Loaded = false;
};

// The largest picture the stream sends, counted in the resize's 16-bit
// samples. A phone's button is a few hundred pixels high; only a header not
// written by the editor asks for more, and such a picture is refused.
constexpr int64_t MaxSentPictureBytes = int64_t(64) << 20;
// The largest picture decoded for the stream: 8192 x 8192 gray, 4096 x 4096
// colour and alpha. Decoding takes two to three times this at its peak, so a
// request stays within 256 MB; the image library alone would decode 64
// megapixels of colour and alpha (768 MB at the peak).
constexpr int64_t MaxDecodedPictureBytes = int64_t(64) << 20;

// The canvas height for a picture of height h at `size` percent of the
// button. A size outside 1..100 (only a file not written by the editor holds
// one) counts as the nearest of the two, so the canvas always holds the whole
// picture. 0 when the canvas cannot be measured in 32 bits.
int32_t CanvasHeight(int32_t h, int32_t size) {
    size = std::clamp(size, 1, 100);
    const double height = std::trunc(h * 100.0 / size + 0.5);
    return height <= Int32Max - 3 ? static_cast<int32_t>(height) : 0;
}

// The sent picture: the canvas (the picture's width, H rows, the picture's
// rows in the middle with (H - h) div 2 empty rows below it, as rows are
// stored bottom first) scaled to W x T. The canvas is never made: it would
// hold 100 / Size times the picture's pixels (6.7 GB for an 8192 x 8192
// picture at Size 1) where the phone gets a few hundred rows. Instead the
// picture alone is scaled to its part of the result, Rows rows from stored
// row Bottom, the canvas's picture rows scaled and rounded to whole rows.
struct TPlacement {
    int32_t W = 0, T = 0;
    int32_t Bottom = 0, Rows = 0;
};

// The phone's button height T (from the design width and the button height
// in percent of it), the width W that keeps the canvas's proportions (at
// least 1) and the picture's rows in it. False when the header gives no
// usable height or the result would exceed MaxSentPictureBytes.
bool PlacePicture(const TLayoutHeader& header, const TImageData& picture, int32_t size,
                  TPlacement& p) {
    const int64_t H = CanvasHeight(picture.Height, size);
    const double t = std::trunc(double(header.Width) * double(header.ButtonHeight) / 100 + 0.5);
    if (H <= 0 || !(t >= 1 && t <= Int32Max)) return false; // also NaN
    const int64_t T = static_cast<int64_t>(t);
    const int64_t W = std::max<int64_t>(1, T * picture.Width / H);
    if (W > MaxSentPictureBytes || W * T * picture.Channels * 2 > MaxSentPictureBytes) return false;
    // T is now below 2^25, so the products stay far inside 64 bits.
    const int64_t below = (H - picture.Height) / 2;
    const auto scaled = [&](int64_t row) { return (2 * row * T + H) / (2 * H); }; // rounded
    p.W = int32_t(W);
    p.T = int32_t(T);
    p.Bottom = int32_t(std::min(scaled(below), T - 1));
    p.Rows =
        int32_t(std::clamp<int64_t>(scaled(below + picture.Height) - p.Bottom, 1, T - p.Bottom));
    return true;
}

// Replaces the scaled picture `image` (8-bit samples) by the result: T rows,
// the picture's rows from stored row `bottom`, zeros (black, or transparent
// for 4 channels) elsewhere.
bool PlaceOnResult(TImageData& image, int32_t T, int32_t bottom) {
    if (bottom == 0 && image.Height == T) return true;
    const int32_t stride = Stride8(image.Width, image.Channels);
    const size_t bytes = size_t(stride) * (size_t(T) + 3);
    auto* pixels = static_cast<uint8_t*>(AlignedAlloc(bytes, 64));
    if (!pixels) return false;
    std::memset(pixels, 0, bytes);
    const size_t rowBytes = size_t(image.Width) * size_t(image.Channels);
    for (int32_t y = 0; y < image.Height; ++y)
        std::memcpy(pixels + size_t(bottom + y) * size_t(stride),
                    image.Pixels + size_t(y) * size_t(image.Stride), rowBytes);
    AlignedFree(image.Pixels);
    image.Pixels = pixels;
    image.Height = T;
    image.Stride = stride;
    return true;
}

// Everything PreparePicture does after decoding, to the picture `hold`.
bool PrepareDecodedPicture(TImageHold& hold, int32_t size, const TLayoutHeader& header,
                           TResizer& resizer, TMultiThread* pool, std::vector<uint8_t>& png) {
    TImageData& image = hold.Image;
    if (!image.Pixels || image.Width <= 0 || image.Height <= 0 || image.Bits != 8) return false;
    if (image.Channels != 1 && image.Channels != 3 && image.Channels != 4) return false;
    TPlacement place;
    if (!PlacePicture(header, image, size, place)) return false;
    if (place.W != image.Width || place.Rows != image.Height) {
        if (!resizer.Resize(image, place.W, place.Rows, image.Channels == 4, pool)) return false;
        ImageTo8Bit(image, pool);
    }
    if (!PlaceOnResult(image, place.T, place.Bottom)) return false;
    png.clear();
    return WritePngStream(png, image, StreamPngLevel);
}

// A copy of a decoded picture, which preparing changes, with the bridge's
// room for the height rounded up to 4 rows; empty when there is no memory.
std::unique_ptr<TImageHold> CopyOf(const TImageData& image) {
    auto hold = std::make_unique<TImageHold>();
    const size_t bytes = size_t(image.Stride) * size_t((image.Height + 3) & ~3);
    hold->Image = image;
    hold->Image.Pixels = static_cast<uint8_t*>(AlignedAlloc(bytes, 128));
    if (!hold->Image.Pixels) return hold;
    std::memcpy(hold->Image.Pixels, image.Pixels, size_t(image.Stride) * size_t(image.Height));
    std::memset(hold->Image.Pixels + size_t(image.Stride) * size_t(image.Height), 0,
                bytes - size_t(image.Stride) * size_t(image.Height));
    return hold;
}

// The pictures of one build, prepared one whole picture per worker: small
// pictures gain little from splitting one over the pool, and decoding and
// encoding cannot be split at all. `Todo` lists those still to prepare.
struct TPictureWork {
    const TLayoutHeader* Header = nullptr;
    std::vector<const TButtonInfo*> Buttons;
    std::vector<std::vector<uint8_t>> Pngs;
    std::vector<char> Prepared;
    std::vector<std::exception_ptr> Errors;
    std::vector<size_t> Todo;
    std::vector<std::unique_ptr<TResizer>> Resizers; // one per worker
    std::atomic<size_t> Next{0};

    void Prepare(size_t i, TResizer& resizer, TMultiThread* pool) {
        try {
            const TButtonInfo& b = *Buttons[i];
            Prepared[i] =
                b.Image.Pixels // decoded already, by the editor
                    ? PrepareDecodedPicture(*CopyOf(b.Image), b.Size, *Header, resizer, pool,
                                            Pngs[i])
                    : PreparePicture(*b.PictureFile, b.Size, *Header, resizer, pool, Pngs[i]);
        } catch (...) {
            Errors[i] = std::current_exception(); // a worker must not end by an exception
        }
    }
};

void PreparePictureShare(int32_t index, int32_t count, void* data) {
    auto& work = *static_cast<TPictureWork*>(data);
    for (size_t j; (j = work.Next.fetch_add(1)) < work.Todo.size();)
        work.Prepare(work.Todo[j], *work.Resizers[index], nullptr);
}

void PreparePictures(TPictureWork& work, const TLayoutStreamSetup& setup) {
    const int32_t processors =
        setup.Processors > 0 ? setup.Processors : TMultiThread::ProcessorCount();
    TMultiThread pool(processors);
    const size_t workers = size_t(pool.WorkerCount());
    if (workers > 0 && work.Todo.size() >= workers) {
        work.Resizers.resize(workers);
        for (auto& resizer : work.Resizers)
            resizer = NewLayoutResizer();
        pool.Run(PreparePictureShare, &work);
    } else {
        // Fewer pictures than workers: one after another, each scaled over
        // the whole pool (or on this thread when no worker could start).
        auto resizer = NewLayoutResizer();
        for (size_t i : work.Todo)
            work.Prepare(i, *resizer, &pool);
    }
    for (const std::exception_ptr& error : work.Errors)
        if (error) std::rethrow_exception(error);
}

// Everything PreparePicture reads besides the fixed resizer and PNG level.
TPictureKey PictureKey(const TButtonInfo& button, const TLayoutHeader& header) {
    TPictureKey key = PictureKeyOfFile(*button.PictureFile);
    key.Size = button.Size;
    key.Width = header.Width;
    key.ButtonHeightBits = FloatBits(header.ButtonHeight);
    return key;
}

// A picture an earlier build or run prepared, from memory or else from
// disk (then kept in memory too); false when neither has it.
bool FindPrepared(const TPictureKey& key, const TLayoutStreamSetup& setup,
                  std::vector<uint8_t>& png) {
    if (setup.Pictures && setup.Pictures->Find(key, png)) return true;
    if (!setup.Store || !setup.Store->Find(key, png)) return false;
    if (setup.Pictures) setup.Pictures->Store(key, png);
    return true;
}

// Takes what earlier builds prepared, prepares the rest and keeps those.
void PreparePicturesWithCache(TPictureWork& work, const TLayoutStreamSetup& setup) {
    const size_t n = work.Buttons.size();
    const bool kept = setup.Pictures || setup.Store;
    std::vector<TPictureKey> keys(kept ? n : 0);
    for (size_t i = 0; i < n; ++i) {
        if (kept) {
            keys[i] = PictureKey(*work.Buttons[i], *work.Header);
            if (FindPrepared(keys[i], setup, work.Pngs[i])) {
                work.Prepared[i] = !work.Pngs[i].empty(); // empty: refused before
                continue;
            }
        }
        work.Todo.push_back(i);
    }
    if (work.Todo.empty()) return;
    bool libraryLoaded = false;
    {
        // Only pictures to prepare need the codec library and a pool.
        TImageLibraryHold library(setup);
        libraryLoaded = library.Loaded;
        PreparePictures(work, setup);
    }
    // A picture refused with the library at hand (undecodable, or too large
    // to send) is refused again by every request: it is kept as refused. One
    // refused while the library is missing is not: that may be only for now.
    bool stored = false;
    for (size_t i : work.Todo) {
        if (!work.Prepared[i] && !libraryLoaded) continue;
        const std::vector<uint8_t>& png = work.Prepared[i] ? work.Pngs[i] : NoPicture;
        if (setup.Pictures) setup.Pictures->Store(keys[i], png);
        if (setup.Store) stored = setup.Store->Store(keys[i], png) || stored;
    }
    if (stored) setup.Store->Trim();
}

} // namespace

std::unique_ptr<TResizer> NewLayoutResizer() {
    auto resizer = std::make_unique<TResizer>();
    resizer->SetWeightSetters(std::make_unique<TLanczos>(2), std::make_unique<TLanczos>(2), true);
    return resizer;
}

void WriteBE32(TByteWriter& stream, uint32_t value) {
    stream.U32BE(value);
}

void WriteUtf8Text(TByteWriter& stream, const std::string& text) {
    WriteBE32(stream, static_cast<uint32_t>(text.size()));
    stream.String(text);
}

bool PreparePicture(const std::vector<uint8_t>& file, int32_t size, const TLayoutHeader& header,
                    TResizer& resizer, TMultiThread* pool, std::vector<uint8_t>& png) {
    if (ClaimedDecodedBytes(file) > MaxDecodedPictureBytes) return false;
    TImageHold hold;
    DecodeImage(file, hold.Image);
    return PrepareDecodedPicture(hold, size, header, resizer, pool, png);
}

void StoreEditedPictures(const TButtonList& buttons, const TLayoutHeader& header,
                         TPreparedPictureStore& store, const TLayoutStreamSetup& setup) {
    TPictureWork work;
    work.Header = &header;
    // Those a request refuses before decoding are left to it.
    for (const auto& button : buttons)
        if (button->PictureFile && button->Image.Pixels &&
            ClaimedDecodedBytes(*button->PictureFile) <= MaxDecodedPictureBytes)
            work.Buttons.push_back(button.get());
    const size_t n = work.Buttons.size();
    work.Pngs.resize(n);
    work.Prepared.resize(n);
    work.Errors.resize(n);
    for (size_t i = 0; i < n; ++i)
        work.Todo.push_back(i);
    if (n == 0) return;
    {
        TImageLibraryHold library(setup); // the PNG writer
        if (!library.Loaded) return;
        PreparePictures(work, setup);
    }
    for (size_t i = 0; i < n; ++i)
        if (work.Prepared[i]) store.Store(PictureKey(*work.Buttons[i], header), work.Pngs[i]);
    store.Trim();
}

void WriteButtonRecord(TByteWriter& stream, const TButtonInfo& button,
                       const std::vector<uint8_t>* png) {
    if (button.PictureFile && png) {
        WriteBE32(stream, 1);
        WriteBE32(stream, static_cast<uint32_t>(png->size()));
        stream.Bytes(png->data(), png->size());
    } else {
        WriteBE32(stream, 0);
        WriteUtf8Text(stream, button.Text.empty() ? std::string(" ") : button.Text);
        WriteBE32(stream, button.Size);
    }
    WriteBE32(stream, button.Command);
}

void BuildLayoutStream(TByteWriter& stream, const TLayout& layout,
                       const TLayoutStreamSetup& setup) {
    const TLayoutHeader& h = layout.Header;
    WriteBE32(stream, h.Columns);
    WriteBE32(stream, static_cast<uint32_t>(layout.Buttons.size()));
    for (float v : {h.ButtonHeight, h.HSpacing, h.VSpacing})
        WriteBE32(stream, FloatBits(v));
    for (int32_t v : {h.FixedRows, h.BackColor, h.BackColor2})
        WriteBE32(stream, v);

    TPictureWork work;
    work.Header = &h;
    for (const auto& button : layout.Buttons)
        if (button->PictureFile) work.Buttons.push_back(button.get());
    work.Pngs.resize(work.Buttons.size());
    work.Prepared.resize(work.Buttons.size());
    work.Errors.resize(work.Buttons.size());
    PreparePicturesWithCache(work, setup);

    size_t picture = 0;
    for (const auto& button : layout.Buttons) {
        const std::vector<uint8_t>* png = nullptr;
        if (button->PictureFile) {
            if (work.Prepared[picture]) png = &work.Pngs[picture];
            ++picture;
        }
        WriteButtonRecord(stream, *button, png);
    }
}

std::string LayoutStreamOfFile(const std::string& path, const TLayoutStreamSetup& setup) {
    TLayout layout;
    LoadLayout(path, layout);
    TByteWriter stream;
    BuildLayoutStream(stream, layout, setup);
    return std::string(stream.Data().begin(), stream.Data().end());
}

} // namespace qv
