// Weight tables of the separable resampler: for each output position, the
// source samples it is made of and their normalised weights.
#pragma once

#include <cstdint>

#include "imaging/ResizeKernelAbi.h"

namespace qv {

// TResizer fills the horizontal and the vertical table of a resize at the
// same time on two workers, possibly with the same setter: filling a table
// must not change the setter's state.
class TWeightSetter {
  public:
    virtual ~TWeightSetter() = default;
    // Fill `table` (allocated here, freed with FreeWeightTable) for reducing
    // or enlarging srcLen samples to dstLen; `step` is the byte step of one
    // source sample in the entries' offsets.
    virtual void ReduceWeights(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen) = 0;
    virtual void EnlargeWeights(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen) = 0;
    // Reduce when the destination is smaller, else enlarge.
    void SetWeights(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen);
};

// Weights from a window function of the given radius; taps that fall outside
// the source are folded onto its edge samples.
class TWndFuncWeightSetter : public TWeightSetter {
  public:
    void ReduceWeights(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen) override;
    void EnlargeWeights(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen) override;
    virtual double WindowValue(double x) = 0;
    int32_t Radius() const { return FRadius; }

  protected:
    int32_t FRadius = 1;

  private:
    // The shared loop: position i's taps start at firstTap(i) and the tap
    // j's distance is distance(i, j).
    template <typename FirstTap, typename Distance>
    void FillWeights(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen, int32_t taps,
                     FirstTap firstTap, Distance distance);
};

class TLanczos : public TWndFuncWeightSetter {
  public:
    // 0 becomes 1; negative values and values above 8 become 8.
    explicit TLanczos(int32_t parameter);
    double WindowValue(double x) override;
};

// Frees a table from a weight setter and clears the pointer; nothing for null.
void FreeWeightTable(TWeightTable& table);

} // namespace qv
