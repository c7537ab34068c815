/*
 * Checks that SampleStore decodes byte pairs, starts out zeroed, and tests false for a count of 0.
 */
#include "wave_input.hpp"

#include <gtest/gtest.h>

namespace fdswave {
namespace {

TEST(SampleStore, DecodesLittleEndianSignedSamples) {
    SampleStore store = SampleStore::obtain(4);
    ASSERT_TRUE(store);
    // Low byte first: 0x00, 0x80 is 0x8000, which is -32768 as a signed 16-bit value.
    const unsigned char bytes[] = {0x00, 0x80, 0xFF, 0x7F, 0xFF, 0xFF, 0x34, 0x12};
    std::copy(std::begin(bytes), std::end(bytes), store.data());
    EXPECT_EQ(store[0], -32768);
    EXPECT_EQ(store[1], 32767);
    EXPECT_EQ(store[2], -1);
    EXPECT_EQ(store[3], 0x1234);
}

TEST(SampleStore, ObtainedZeroFilledAndNeverEmptyRequest) {
    EXPECT_FALSE(SampleStore::obtain(0));
    // Small and large stores come from different allocators.
    for (const std::uint32_t count : {1u, 1000u, 3u << 20}) {
        SCOPED_TRACE(count);
        SampleStore store = SampleStore::obtain(count);
        ASSERT_TRUE(store);
        for (std::uint32_t k = 0; k < count; k += 997) {
            ASSERT_EQ(store[k], 0) << k;
        }
        ASSERT_EQ(store[count - 1], 0);
        // The last sample's high byte is also the store's last byte, so this shows that the whole
        // size is writable.
        store.data()[2 * static_cast<std::size_t>(count) - 1] = 0x80;
        EXPECT_EQ(store[count - 1], -32768);
    }
}

} // namespace
} // namespace fdswave
