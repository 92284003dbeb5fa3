/*
 * Checks row strides and the aligned allocator. A stride adds 191 bytes to width times channels
 * (times two for 16-bit), rounds down to 128, and steps one 128 further when it lands on a
 * multiple of 1024. AlignedAlloc returns blocks aligned to at least 4 bytes that can be written in
 * full and freed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/AlignedAlloc.h"

using namespace qv;

TEST(Stride, AddsSpareBytesRoundsTo128AndAvoidsMultiplesOf1024) {
    struct {
        int32_t width, channels, stride8, stride16;
    } cases[] = {
        {1, 1, 128, 128},     // 1 + 191 -> 192 -> 128
        {64, 1, 128, 256},    // 64 + 191 = 255 -> 128; 128 + 191 = 319 -> 256
        {65, 1, 256, 256},    // 65 + 191 = 256 -> 256
        {833, 1, 1152, 1792}, // 833 + 191 = 1024 -> 1024, a multiple of 1024 -> 1152
        {100, 3, 384, 768},   // 300 + 191 = 491 -> 384; 600 + 191 = 791 -> 768
        {0, 4, 128, 128},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Stride8(c.width, c.channels), c.stride8) << c.width << "x" << c.channels;
        EXPECT_EQ(Stride16(c.width, c.channels), c.stride16) << c.width << "x" << c.channels;
    }
}

// Rounding down loses at most 127 of the 191 added bytes, so at least 64 spare bytes remain, and
// the 1024 step only adds more.
TEST(Stride, LeavesAtLeast64SpareBytesAndIsNeverAMultipleOf1024) {
    for (int32_t w = 1; w < 3000; w += 7) {
        for (int32_t ch = 1; ch <= 4; ++ch) {
            int32_t s = Stride8(w, ch);
            EXPECT_EQ(s % 128, 0);
            EXPECT_NE(s % 1024, 0);
            EXPECT_GE(s - w * ch, 64);
        }
    }
}

TEST(AlignedAlloc, ReturnsAlignedWritableBlocksForEveryAlignment) {
    for (size_t alignment : {1u, 2u, 4u, 8u, 16u, 32u, 64u, 4096u}) {
        // The last size takes the large-block path (2 MB pages on Linux).
        for (size_t size : {0u, 1u, 100u, 65536u, 5u << 20}) {
            auto* p = static_cast<unsigned char*>(AlignedAlloc(size, alignment));
            ASSERT_NE(p, nullptr);
            // Alignments below 4 are checked against 4.
            size_t effective = alignment < 4 ? 4 : alignment;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % effective, 0u) << alignment;
            // Writing the full size makes the sanitizers report any block shorter than asked.
            std::memset(p, 0xAB, size); // the whole block is ours (the sanitizers watch)
            AlignedFree(p);
        }
    }
}

TEST(AlignedAlloc, RefusesAnAlignmentThatIsNoPowerOfTwoAndFreesNull) {
    // 24 is not a power of two, so AlignedAlloc returns nullptr. Freeing nullptr must not fail.
    EXPECT_EQ(AlignedAlloc(16, 24), nullptr);
    AlignedFree(nullptr);
}
