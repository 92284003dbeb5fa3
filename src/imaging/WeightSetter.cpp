/*
 * Builds the per-axis weight tables. Taps derives, from the two lengths and the radius, how many
 * source taps each output position uses and where they start; LayOutTaps allocates an index of
 * entry pointers and one zeroed block holding every entry's offset, count and weights; FillTaps
 * evaluates the window for each tap, folds out-of-range taps onto the edge samples and normalises.
 * ReduceWeights and EnlargeWeights run all three steps at once, while LayOut followed by FillPart
 * lets threads share the filling, and none of these write setter state.
 */
#include "imaging/WeightSetter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/AlignedAlloc.h"
#include "imaging/ResizeLimit.h"

namespace qv {

namespace {
constexpr double Pi = 3.14159265358979323846;
} // namespace

void TWeightSetter::SetWeights(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen) {
    if (dstLen < srcLen)
        ReduceWeights(table, srcLen, step, dstLen);
    else
        EnlargeWeights(table, srcLen, step, dstLen);
}

// The base cannot split its work: it fills the whole table and returns false so that no FillPart
// follows.
bool TWeightSetter::LayOut(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen) {
    SetWeights(table, srcLen, step, dstLen);
    return false;
}

// Nothing to do: a table from the base LayOut is already complete.
void TWeightSetter::FillPart(TWeightTable&, int32_t, int32_t, int32_t, int32_t) {}

int64_t TWndFuncWeightSetter::TTaps::First(int32_t i) const {
    // Reducing, position i's taps start at source (i - Radius + 0.5) x Scale; enlarging, Radius
    // samples before its centre (i + 0.5) x Scale. Example, 10 to 4 with radius 2: Scale 2.5,
    // position 0 starts at floor(-1.5 x 2.5 + 0.5) = floor(-3.25) = -4.
    const double c = Reduce ? (i - Radius + 0.5) * Scale : (i + 0.5) * Scale - Radius;
    return static_cast<int64_t>(std::floor(c + 0.5));
}

double TWndFuncWeightSetter::TTaps::Distance(int32_t i, int64_t j) const {
    // Reducing, the distance is in destination units (the source centre mapped by DstLen / SrcLen
    // minus the output centre), which widens the window by the scale; enlarging, it is in source
    // samples.
    if (Reduce) return (j + 0.5) * DstLen / SrcLen - (i + 0.5);
    return j + 0.5 - (i + 0.5) * Scale;
}

TWndFuncWeightSetter::TTaps TWndFuncWeightSetter::Taps(int32_t srcLen, int32_t dstLen,
                                                       bool reduce) const {
    TTaps taps{};
    taps.Reduce = reduce;
    taps.Scale = double(srcLen) / dstLen;
    taps.SrcLen = srcLen;
    taps.DstLen = dstLen;
    taps.Radius = FRadius;
    // Reducing, the taps span 2 x Radius x Scale source samples rounded up; enlarging, 2 x Radius.
    // Example: 10 to 4 with radius 2 gives (40 + 3) / 4 = 10 taps.
    taps.Count = reduce ? (2 * int64_t(FRadius) * srcLen + dstLen - 1) / dstLen : 2 * FRadius;
    return taps;
}

// Allocates the table and writes each entry's offset and count; the weights
// stay zero until FillTaps. Refuses a table whose last offset would not fit
// its 32 bits or whose blocks would exceed the resampler's limit.
bool TWndFuncWeightSetter::LayOutTaps(TWeightTable& table, const TTaps& taps, int32_t step) {
    // Each entry is two 4-byte words plus 4 bytes per weight, and no entry holds more taps than
    // the source has; the (SrcLen - 1) x step check keeps the largest offset within int32.
    const int64_t entryBytes = 4 * (std::min<int64_t>(taps.Count, taps.SrcLen) + 2);
    const int64_t blockBytes = entryBytes * taps.DstLen;
    const int64_t indexBytes = int64_t(sizeof(TWeightEntry*)) * taps.DstLen;
    if (int64_t(taps.SrcLen - 1) * step > INT32_MAX || entryBytes > MaxResizeBlockBytes ||
        !FitsResizeBlock(blockBytes) || !FitsResizeBlock(indexBytes))
        return false;
    table = static_cast<TWeightTable>(AlignedAlloc(size_t(indexBytes), 8));
    auto* block = static_cast<uint8_t*>(AlignedAlloc(size_t(blockBytes), 8));
    // Both blocks are freed and the table nulled, so the caller never sees a half-made table.
    if (!table || !block) {
        AlignedFree(table);
        AlignedFree(block);
        table = nullptr;
        return false;
    }
    std::memset(block, 0, size_t(blockBytes));
    uint8_t* next = block;
    for (int32_t i = 0; i < taps.DstLen; ++i) {
        const int64_t j0 = taps.First(i);
        const int64_t last = j0 + taps.Count - 1;
        // Taps before sample 0 are clipped to start there and those past the end to stop at SrcLen
        // - 1: in the example, position 0's taps -4..5 become samples 0..5, Count 6, offset 0.
        const int64_t first = j0 > 0 ? j0 : 0;
        auto* entry = reinterpret_cast<TWeightEntry*>(next);
        table[i] = entry;
        entry->Offset = static_cast<int32_t>(first * step);
        entry->Count =
            static_cast<int32_t>(last < taps.SrcLen ? last - first + 1 : taps.SrcLen - first);
        // Entries are packed back to back, each sized by its own clipped count, so entry 0 starts
        // the block that FreeWeightTable frees.
        next += 4 * (size_t(entry->Count) + 2);
    }
    return true;
}

// The weights of positions begin .. end - 1: window values, the taps beyond
// either edge folded onto the edge sample, normalised in double precision.
void TWndFuncWeightSetter::FillTaps(TWeightTable& table, const TTaps& taps, int32_t begin,
                                    int32_t end) {
    std::vector<double> w(size_t(taps.Count));
    for (int32_t i = begin; i < end; ++i) {
        TWeightEntry* entry = table[i];
        const int32_t count = entry->Count;
        const int64_t j0 = taps.First(i);
        const int64_t first = j0 > 0 ? j0 : 0;
        std::fill(w.begin(), w.begin() + count, 0.0);
        double sum = 0;
        // Every tap's value goes into the sum, so after normalising the folded edge weights are
        // included; taps at or before sample 0 add to the first weight, taps past the end to the
        // last.
        for (int64_t j = j0; j < j0 + taps.Count; ++j) {
            const double v = WindowValue(taps.Distance(i, j));
            sum += v;
            if (j <= 0)
                w[0] += v;
            else if (j >= taps.SrcLen)
                w[count - 1] += v;
            else
                w[j - first] = v;
        }
        float* out = EntryWeights(entry);
        for (int32_t k = 0; k < count; ++k)
            out[k] = static_cast<float>(sum != 0 ? w[k] / sum : w[k]);
    }
}

bool TWndFuncWeightSetter::LayOut(TWeightTable& table, int32_t srcLen, int32_t step,
                                  int32_t dstLen) {
    // Any earlier table is freed first; non-positive lengths leave it null and return false.
    FreeWeightTable(table);
    if (srcLen <= 0 || dstLen <= 0) return false;
    return LayOutTaps(table, Taps(srcLen, dstLen, dstLen < srcLen), step);
}

void TWndFuncWeightSetter::FillPart(TWeightTable& table, int32_t srcLen, int32_t dstLen,
                                    int32_t begin, int32_t end) {
    // Begin and end are clamped into 0..dstLen and the taps are recomputed from the lengths, which
    // is why FillPart needs the same lengths as LayOut.
    if (!table || srcLen <= 0 || dstLen <= 0) return;
    FillTaps(table, Taps(srcLen, dstLen, dstLen < srcLen), std::max(begin, 0),
             std::min(end, dstLen));
}

void TWndFuncWeightSetter::ReduceWeights(TWeightTable& table, int32_t srcLen, int32_t step,
                                         int32_t dstLen) {
    FreeWeightTable(table);
    if (srcLen <= 0 || dstLen <= 0) return;
    const TTaps taps = Taps(srcLen, dstLen, true);
    if (LayOutTaps(table, taps, step)) FillTaps(table, taps, 0, dstLen);
}

void TWndFuncWeightSetter::EnlargeWeights(TWeightTable& table, int32_t srcLen, int32_t step,
                                          int32_t dstLen) {
    FreeWeightTable(table);
    if (srcLen <= 0 || dstLen <= 0) return;
    const TTaps taps = Taps(srcLen, dstLen, false);
    if (LayOutTaps(table, taps, step)) FillTaps(table, taps, 0, dstLen);
}

TLanczos::TLanczos(int32_t parameter) {
    if (parameter == 0)
        FRadius = 1;
    else if (parameter < 0 || parameter > 8)
        FRadius = 8;
    else
        FRadius = parameter;
}

double TLanczos::WindowValue(double x) {
    x = std::fabs(x);
    // At zero the formula is 0 / 0, so its limit 1 is returned directly; from the radius outward
    // the window is 0.
    if (x <= 1e-12) return 1.0;
    if (x >= FRadius) return 0.0;
    // sinc(x) x sinc(x / radius) with the π factors combined: sin(πx) sin(πx / a) / (π²x² / a).
    return std::sin(Pi * x) * std::sin(Pi * x / FRadius) / (Pi * Pi * x * x / FRadius);
}

void FreeWeightTable(TWeightTable& table) {
    if (!table) return;
    AlignedFree(table[0]); // the entries' block starts with entry 0
    AlignedFree(table);
    table = nullptr;
}

} // namespace qv
