#include "imaging/WeightSetter.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/AlignedAlloc.h"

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

template <typename FirstTap, typename Distance>
void TWndFuncWeightSetter::FillWeights(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen,
                                       int32_t taps, FirstTap firstTap, Distance distance) {
    FreeWeightTable(table);
    if (srcLen <= 0 || dstLen <= 0) return;
    const size_t entryBytes = 4 * (size_t(taps) + 2);
    table = static_cast<TWeightTable>(AlignedAlloc(sizeof(TWeightEntry*) * dstLen, 8));
    auto* block = static_cast<uint8_t*>(AlignedAlloc(entryBytes * dstLen, 8));
    if (!table || !block) {
        AlignedFree(table);
        AlignedFree(block);
        table = nullptr;
        return;
    }
    std::memset(block, 0, entryBytes * dstLen);
    std::vector<double> w(taps);
    uint8_t* next = block;
    for (int32_t i = 0; i < dstLen; ++i) {
        const int64_t j0 = firstTap(i);
        const int64_t last = j0 + taps - 1;
        const int64_t first = j0 > 0 ? j0 : 0;
        const int32_t count = static_cast<int32_t>(last < srcLen ? last - first + 1 : srcLen - first);
        auto* entry = reinterpret_cast<TWeightEntry*>(next);
        table[i] = entry;
        next += 4 * (size_t(count) + 2);
        entry->Offset = static_cast<int32_t>(first * step);
        entry->Count = count;
        std::fill(w.begin(), w.begin() + count, 0.0);
        double sum = 0;
        for (int64_t j = j0; j <= last; ++j) {
            const double v = WindowValue(distance(i, j));
            sum += v;
            if (j <= 0)
                w[0] += v;
            else if (j >= srcLen)
                w[count - 1] += v;
            else
                w[j - first] = v;
        }
        float* out = EntryWeights(entry);
        for (int32_t k = 0; k < count; ++k) out[k] = static_cast<float>(sum != 0 ? w[k] / sum : w[k]);
    }
}

void TWndFuncWeightSetter::ReduceWeights(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen) {
    if (dstLen <= 0) return FreeWeightTable(table);
    const int64_t taps = (2 * int64_t(FRadius) * srcLen + dstLen - 1) / dstLen;
    const double scale = double(srcLen) / dstLen;
    FillWeights(
        table, srcLen, step, dstLen, static_cast<int32_t>(taps),
        [&](int32_t i) { return static_cast<int64_t>(std::floor((i - FRadius + 0.5) * scale + 0.5)); },
        [&](int32_t i, int64_t j) { return (j + 0.5) * dstLen / srcLen - (i + 0.5); });
}

void TWndFuncWeightSetter::EnlargeWeights(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen) {
    if (dstLen <= 0) return FreeWeightTable(table);
    const double scale = double(srcLen) / dstLen;
    FillWeights(
        table, srcLen, step, dstLen, 2 * FRadius,
        [&](int32_t i) { return static_cast<int64_t>(std::floor((i + 0.5) * scale - FRadius + 0.5)); },
        [&](int32_t i, int64_t j) { return j + 0.5 - (i + 0.5) * scale; });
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
    if (x <= 1e-12) return 1.0;
    if (x >= FRadius) return 0.0;
    return std::sin(Pi * x) * std::sin(Pi * x / FRadius) / (Pi * Pi * x * x / FRadius);
}

void FreeWeightTable(TWeightTable& table) {
    if (!table) return;
    AlignedFree(table[0]); // the entries' block starts with entry 0
    AlignedFree(table);
    table = nullptr;
}

} // namespace qv
