/*
 * Checks how format_text fills in numbers, text and percent signs.
 */
#include "text_output.hpp"

#include <gtest/gtest.h>

namespace fdswave {
namespace {

TEST(TextOutput, FormatText) {
    const std::uint32_t numbers[] = {7, 63, 0, 123};
    EXPECT_EQ(format_text("%02u|%02u|%u|%02u", {}, numbers, 4), "07|63|0|123");
    EXPECT_EQ(format_text("a %s b %% c", "x"), "a x b % c");
    // With a count of 0, %u adds nothing, while the final % stays.
    EXPECT_EQ(format_text("%u%", {}, numbers, 0), "%");
}

} // namespace
} // namespace fdswave
