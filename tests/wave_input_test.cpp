/*
 * Checks that a store reads its bytes as signed 16-bit samples, low byte first, holds zeros when
 * obtained, and tests false when 0 samples are asked for.
 */
#include "wave_input.hpp"

#include <gtest/gtest.h>

namespace fdswave {
namespace {

TEST(SampleStore, DecodesLittleEndianSignedSamples) {
    SampleStore store = SampleStore::obtain(4);
    ASSERT_TRUE(store);
    // The last pair, 0x34 then 0x12, reads as 0x1234.
    const unsigned char bytes[] = {0x00, 0x80, 0xFF, 0x7F, 0xFF, 0xFF, 0x34, 0x12};
    std::copy(std::begin(bytes), std::end(bytes), store.data());
    EXPECT_EQ(store[0], -32768);
    EXPECT_EQ(store[1], 32767);
    EXPECT_EQ(store[2], -1);
    EXPECT_EQ(store[3], 0x1234);
}

TEST(SampleStore, ObtainedZeroFilledAndNeverEmptyRequest) {
    EXPECT_FALSE(SampleStore::obtain(0));
    const SampleStore store = SampleStore::obtain(1000);
    ASSERT_TRUE(store);
    for (std::uint32_t k = 0; k < 1000; ++k) {
        ASSERT_EQ(store[k], 0) << k;
    }
}

} // namespace
} // namespace fdswave
