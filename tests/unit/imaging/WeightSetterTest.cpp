/*
 * Tests the Lanczos window and the weight tables that TLanczos builds for resampling src samples
 * to dst positions. Each table is made either whole by SetWeights, or by LayOut followed by
 * FillPart over slices of the destination. The tests read it through the index of entry pointers,
 * each entry's Offset and Count, and the float weights that EntryWeights gives. TTable frees the
 * table with FreeWeightTable when the test's scope ends, also when an ASSERT returns early. The
 * checks cover packing and 8-byte alignment, tap ranges, sums of one, folding of taps beyond the
 * edges, and refusal of tables whose offsets or size would not fit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imaging/WeightSetter.h"

using namespace qv;

namespace {

// Owns a weight table for one test.
struct TTable {
    // Starts null; the refusal test reads a table that is still null after SetWeights or LayOut as
    // not made.
    TWeightTable Index = nullptr;
    ~TTable() { FreeWeightTable(Index); }
};

// Adds the Count weights in double, so a normalised entry gives 1 within float rounding.
double Sum(const TWeightEntry* e) {
    double s = 0;
    for (int32_t k = 0; k < e->Count; ++k)
        s += EntryWeights(e)[k];
    return s;
}

} // namespace

// Points within about 1e-12 of zero must give 1 where the sinc product would divide by almost
// zero. Points at 2 or beyond must give 0 although the product is not zero there: at 2.5 it is
// sin(2.5pi) sin(1.25pi) / (2.5pi * 1.25pi), about -0.023.
TEST(Lanczos, WindowOfRadiusTwo) {
    TLanczos lanczos(2);
    struct {
        double x, value;
    } cases[] = {
        {0.0, 1.0},
        {1e-12, 1.0},
        {-1e-13, 1.0},
        {1.0, 0.0},
        {2.0, 0.0},
        {-2.0, 0.0},
        {2.5, 0.0},
        {-7.0, 0.0},
        // sin(pi/2) sin(pi/4) / (pi^2 / 8)
        {0.5, 0.5731591682507563},
        {-0.5, 0.5731591682507563},
        // sin(3pi/2) sin(3pi/4) / (9 pi^2 / 8): the negative lobe
        {1.5, -0.0636843520278618},
    };
    for (auto& c : cases)
        EXPECT_NEAR(lanczos.WindowValue(c.x), c.value, 1e-12) << "x = " << c.x;
}

// Note that 0 gives radius 1 but -1 gives 8.
TEST(Lanczos, ParameterIsClampedToOneThroughEight) {
    struct {
        int32_t parameter, radius;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {8, 8}, {9, 8}, {100, 8}, {-1, 8}};
    for (auto& c : cases)
        EXPECT_EQ(TLanczos(c.parameter).Radius(), c.radius) << c.parameter;
}

// For every size pair, each entry must start where the previous one ended, and its taps must lie
// inside the source. Its weights must add to one.
TEST(WeightTable, EntriesAreContiguousInRangeAndSumToOne) {
    struct {
        int32_t src, dst, step;
    } cases[] = {{1000, 100, 16}, {100, 640, 48}, {4000, 1000, 48}, {512, 60, 32}, {7, 5, 1},
                 {5, 7, 3},       {2, 1, 4},      {1, 1, 4},        {3, 1000, 16}, {1000, 3, 16}};
    TLanczos lanczos(2);
    for (auto& c : cases) {
        TTable t;
        lanczos.SetWeights(t.Index, c.src, c.step, c.dst);
        ASSERT_NE(t.Index, nullptr);
        const uint8_t* expectedEntry = reinterpret_cast<const uint8_t*>(t.Index[0]);
        for (int32_t i = 0; i < c.dst; ++i) {
            const TWeightEntry* e = t.Index[i];
            SCOPED_TRACE(testing::Message() << c.src << "->" << c.dst << " entry " << i);
            EXPECT_EQ(reinterpret_cast<const uint8_t*>(e), expectedEntry)
                << "entries one after another";
            // An entry takes 4 * (Count + 2) bytes, the weights plus two 4-byte fields: 40 taps
            // take 168 bytes.
            expectedEntry += 4 * (e->Count + 2);
            // Offset counts bytes, so it is the first tap's sample times step.
            EXPECT_EQ(e->Offset % c.step, 0);
            EXPECT_GE(e->Offset, 0);
            EXPECT_GE(e->Count, 1);
            // First tap sample plus Count may not pass the source's end.
            EXPECT_LE(e->Offset / c.step + e->Count, c.src);
            EXPECT_NEAR(Sum(e), 1.0, 1e-5);
        }
        EXPECT_EQ(reinterpret_cast<uintptr_t>(t.Index) % 8, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(t.Index[0]) % 8, 0u);
    }
}

// Reducing 1000 to 100 stretches the radius-2 window by 10, to 20 samples on each side, so 40 taps
// in the middle. Enlarging keeps 2 * radius = 4 taps.
TEST(WeightTable, TapCountsOfReducingAndEnlarging) {
    TLanczos lanczos(2);
    TTable reduce, enlarge;
    lanczos.SetWeights(reduce.Index, 1000, 4, 100);
    int32_t most = 0;
    for (int32_t i = 0; i < 100; ++i)
        most = std::max(most, reduce.Index[i]->Count);
    EXPECT_EQ(most, 40);
    EXPECT_EQ(reduce.Index[50]->Count, 40);

    lanczos.SetWeights(enlarge.Index, 100, 4, 640);
    // Only inner positions: near the ends, taps beyond the source fold together and Count can be
    // smaller.
    for (int32_t i = 10; i < 630; ++i)
        EXPECT_EQ(enlarge.Index[i]->Count, 4) << i;
}

// With one source sample every tap folds onto sample 0, so each entry holds exactly 1.0f at Offset
// 0, for enlargements too.
TEST(WeightTable, ASourceOfLengthOneGivesOneWeightOfOne) {
    TLanczos lanczos(2);
    for (int32_t dst : {1, 2, 5, 300}) {
        TTable t;
        lanczos.SetWeights(t.Index, 1, 12, dst);
        for (int32_t i = 0; i < dst; ++i) {
            EXPECT_EQ(t.Index[i]->Offset, 0);
            ASSERT_EQ(t.Index[i]->Count, 1);
            EXPECT_EQ(EntryWeights(t.Index[i])[0], 1.0f);
        }
    }
}

TEST(WeightTable, TapsBeyondTheEdgesAreFoldedOntoTheEdgeSamples) {
    // Enlarging 10 to 20: output 0 is centred at 0.25; its taps -2..1 lie at
    // distances -1.75, -0.75, 0.25, 1.25. Taps -2, -1 and 0 land on sample 0.
    TLanczos lanczos(2);
    TTable t;
    lanczos.SetWeights(t.Index, 10, 4, 20);
    // Shorthand: the expected weights are window values divided by their sum, and folded taps add
    // theirs.
    auto W = [&](double x) { return lanczos.WindowValue(x); };
    {
        const double sum = W(-1.75) + W(-0.75) + W(0.25) + W(1.25);
        const TWeightEntry* e = t.Index[0];
        EXPECT_EQ(e->Offset, 0);
        // Two entries: sample 0 with three folded taps, sample 1 with one.
        ASSERT_EQ(e->Count, 2);
        EXPECT_NEAR(EntryWeights(e)[0], (W(-1.75) + W(-0.75) + W(0.25)) / sum, 1e-6);
        EXPECT_NEAR(EntryWeights(e)[1], W(1.25) / sum, 1e-6);
    }
    {
        // Output 19 is centred at 9.75: taps 8..11, of which 10 and 11 fold onto 9.
        const double sum = W(-1.25) + W(-0.25) + W(0.75) + W(1.75);
        const TWeightEntry* e = t.Index[19];
        // The first tap is sample 8; with step 4 that is byte 32.
        EXPECT_EQ(e->Offset, 8 * 4);
        ASSERT_EQ(e->Count, 2);
        EXPECT_NEAR(EntryWeights(e)[0], W(-1.25) / sum, 1e-6);
        EXPECT_NEAR(EntryWeights(e)[1], (W(-0.25) + W(0.75) + W(1.75)) / sum, 1e-6);
    }
    {
        // Reducing 10 to 4: output 0 takes taps from j0 = floor(-1.5 * 2.5 + 0.5)
        // = -4, 10 of them (N = (40 + 3) div 4); taps -4..0 fold onto sample 0.
        TTable r;
        // Step 1, so offsets count samples.
        lanczos.SetWeights(r.Index, 10, 1, 4);
        const double scale = 4.0 / 10.0;
        double sum = 0, first = 0;
        for (int j = -4; j <= 5; ++j) {
            // Tap j at distance (j + 0.5) * 0.4 - 0.5 in window units: j = -4 gives -1.9 and j = 5
            // gives 1.7, both inside radius 2. Samples 0..5 give Count 6.
            const double w = W((j + 0.5) * scale - 0.5);
            sum += w;
            if (j <= 0) first += w;
        }
        const TWeightEntry* e = r.Index[0];
        EXPECT_EQ(e->Offset, 0);
        ASSERT_EQ(e->Count, 6);
        EXPECT_NEAR(EntryWeights(e)[0], first / sum, 1e-6);
        EXPECT_NEAR(EntryWeights(e)[5], W(5.5 * scale - 0.5) / sum, 1e-6);
    }
}

// A table laid out and then filled in slices [dst*p/parts, dst*(p+1)/parts) must equal SetWeights
// bit for bit. With 7 parts of 5 positions, slice 0 is [0, 0), so FillPart must accept an empty
// range.
TEST(WeightTable, LaidOutAndFilledInPartsItEqualsTheWholeTable) {
    struct {
        int32_t src, dst, step, parts;
    } cases[] = {{4000, 1000, 48, 8}, {100, 640, 48, 3}, {7, 5, 1, 7},
                 {1, 9, 4, 4},        {2, 1, 4, 8},      {1000, 3, 16, 5}};
    TLanczos lanczos(2);
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.src << "->" << c.dst << " in " << c.parts << " parts");
        TTable whole, parted;
        lanczos.SetWeights(whole.Index, c.src, c.step, c.dst);
        // LayOut reports whether the table could be made.
        ASSERT_TRUE(lanczos.LayOut(parted.Index, c.src, c.step, c.dst));
        // The parts in reverse order: none may depend on another.
        for (int32_t p = c.parts - 1; p >= 0; --p)
            lanczos.FillPart(parted.Index, c.src, c.dst, c.dst * p / c.parts,
                             c.dst * (p + 1) / c.parts);
        for (int32_t i = 0; i < c.dst; ++i) {
            const TWeightEntry* a = whole.Index[i];
            const TWeightEntry* b = parted.Index[i];
            // The tables lie at different addresses, so entry positions are compared relative to
            // each table's first entry.
            ASSERT_EQ(reinterpret_cast<const uint8_t*>(a) -
                          reinterpret_cast<const uint8_t*>(whole.Index[0]),
                      reinterpret_cast<const uint8_t*>(b) -
                          reinterpret_cast<const uint8_t*>(parted.Index[0]));
            ASSERT_EQ(a->Offset, b->Offset);
            ASSERT_EQ(a->Count, b->Count);
            for (int32_t k = 0; k < a->Count; ++k)
                ASSERT_EQ(EntryWeights(a)[k], EntryWeights(b)[k]) << i << "/" << k;
        }
    }
}

// With equal lengths, output i is centred exactly on sample i. The window there is 1, and at every
// other integer distance it is 0.
TEST(WeightTable, SetWeightsReducesOnlyWhenTheDestinationIsSmaller) {
    // Equal lengths take the enlarging rule: every output is its own source sample.
    TLanczos lanczos(2);
    TTable t;
    lanczos.SetWeights(t.Index, 6, 1, 6);
    for (int32_t i = 0; i < 6; ++i) {
        const TWeightEntry* e = t.Index[i];
        for (int32_t k = 0; k < e->Count; ++k)
            EXPECT_NEAR(EntryWeights(e)[k], e->Offset + k == i ? 1.0 : 0.0, 1e-6) << i << "," << k;
    }
}

TEST(WeightTable, ATableWhoseOffsetsOrSizeWouldNotFitIsRefused) {
    // Rows 4096 bytes apart: the last positions' first rows lie beyond 2 GB.
    // A destination of 300 million positions: 7 GB of entries. Neither is
    // made, split or whole; the same lengths in fewer bytes are.
    struct {
        int32_t srcLen, step, dstLen;
        bool made;
    } cases[] = {{2100000, 4096, 4, false},
                 {2100000, 1000, 4, true},
                 {3, 4, 300000000, false},
                 {3, 4, 3000, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcLen << " x " << c.step << " bytes -> " << c.dstLen);
        TLanczos lanczos(2);
        TTable laidOut, whole;
        // LayOut and SetWeights must both decide the same way for each case.
        lanczos.LayOut(laidOut.Index, c.srcLen, c.step, c.dstLen);
        lanczos.SetWeights(whole.Index, c.srcLen, c.step, c.dstLen);
        // With step 4096, 2100000 samples give offsets near 8.6e9 bytes, beyond int32. With step
        // 1000 the largest offset stays below 2.1e9 < 2147483647.
        EXPECT_EQ(laidOut.Index != nullptr, c.made);
        ASSERT_EQ(whole.Index != nullptr, c.made);
        if (c.made) {
            // The last entry has the largest offset, so it is the one checked.
            EXPECT_NEAR(Sum(whole.Index[c.dstLen - 1]), 1.0, 1e-5);
        }
    }
}
