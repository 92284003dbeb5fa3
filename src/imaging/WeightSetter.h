// Weight tables of the separable resampler: for each output position, the
// source samples it is made of and their normalised weights.
#pragma once

#include <cstdint>

#include "imglib/ResizeKernelAbi.h"

namespace qv {

// A table can be filled in two steps, so that the workers of a pool share
// the costly part: LayOut allocates it and places every entry (offset and
// count), then FillPart computes the weights of a range of positions; the
// parts may run at the same time on different threads, also for the two
// tables of one resize with the same setter, so neither step may change the
// setter's state.
class TWeightSetter {
  public:
    virtual ~TWeightSetter() = default;
    // Fill `table` (allocated here, freed with FreeWeightTable) for reducing
    // or enlarging srcLen samples to dstLen; `step` is the byte step of one
    // source sample in the entries' offsets.
    virtual void ReduceWeights(TWeightTable& table, int32_t srcLen, int32_t step,
                               int32_t dstLen) = 0;
    virtual void EnlargeWeights(TWeightTable& table, int32_t srcLen, int32_t step,
                                int32_t dstLen) = 0;
    // Reduce when the destination is smaller, else enlarge.
    void SetWeights(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen);

    // The first step. True when the weights are still to be filled by
    // FillPart; false when the table is complete (a setter that cannot split
    // its work fills it here) or could not be made (then it is null): also
    // when an offset would not fit its 32 bits or the table would exceed
    // MaxResizeBlockBytes.
    virtual bool LayOut(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen);
    // The weights of positions begin .. end - 1 of a table from LayOut with
    // the same lengths.
    virtual void FillPart(TWeightTable& table, int32_t srcLen, int32_t dstLen, int32_t begin,
                          int32_t end);
};

// Weights from a window function of the given radius; taps that fall outside
// the source are folded onto its edge samples.
class TWndFuncWeightSetter : public TWeightSetter {
  public:
    void ReduceWeights(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen) override;
    void EnlargeWeights(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen) override;
    bool LayOut(TWeightTable& table, int32_t srcLen, int32_t step, int32_t dstLen) override;
    void FillPart(TWeightTable& table, int32_t srcLen, int32_t dstLen, int32_t begin,
                  int32_t end) override;
    virtual double WindowValue(double x) = 0;
    int32_t Radius() const { return FRadius; }

  protected:
    int32_t FRadius = 1;

  private:
    // Where output position i's taps lie: the first one's source index, and
    // the window distance of tap j.
    struct TTaps {
        int64_t Count; // taps per position
        bool Reduce;
        double Scale; // srcLen / dstLen
        int32_t SrcLen, DstLen, Radius;
        int64_t First(int32_t i) const;
        double Distance(int32_t i, int64_t j) const;
    };
    TTaps Taps(int32_t srcLen, int32_t dstLen, bool reduce) const;
    bool LayOutTaps(TWeightTable& table, const TTaps& taps, int32_t step);
    void FillTaps(TWeightTable& table, const TTaps& taps, int32_t begin, int32_t end);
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
