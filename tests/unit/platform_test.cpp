#include "platform.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fdswave {
namespace {

// Sizes on both sides of every point where the memory may change its kind (2 MiB,
// where Linux maps large stores): each block is zeroed, writable to its last
// byte and released as the kind it was obtained as.
TEST(Platform, ZeroedMemoryOfEverySize) {
    constexpr std::size_t MIB = std::size_t{1} << 20;
    for (const std::size_t size :
         {std::size_t{1}, 2 * MIB - 2, 2 * MIB - 1, 2 * MIB, 2 * MIB + 1, 2 * MIB + 2, 6 * MIB}) {
        SCOPED_TRACE(size);
        for (int round = 0; round < 3; ++round) {
            unsigned char* block = platform::obtain_zeroed(size);
            ASSERT_NE(block, nullptr);
            for (std::size_t i = 0; i < size; i += 4093) {
                ASSERT_EQ(block[i], 0) << i;
            }
            ASSERT_EQ(block[size - 1], 0);
            block[0] = 0xFF;
            block[size - 1] = 0xFF;
            platform::release(block, size);
        }
    }
}

// Forward moves past 4 GiB are 64-bit; a move past the end succeeds and the
// next read comes up short.
TEST(Platform, SeekForwardAndOpen) {
    // A folder of its own: a fixed name collides when two build trees test at once.
    std::string folder =
        (std::filesystem::temp_directory_path() / "fdswave-platform-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr) << folder;
    const auto path = std::filesystem::path(folder) / "input.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out << "0123456789";
    }
    std::FILE* stream = platform::open_input({path.string()});
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(platform::seek_forward(stream, 3), 0);
    EXPECT_EQ(std::fgetc(stream), '3');
    EXPECT_EQ(platform::seek_forward(stream, std::uint64_t{5} << 32), 0);
    EXPECT_EQ(std::fgetc(stream), EOF);
    (void)std::fclose(stream);
    std::filesystem::remove(path);

    EXPECT_EQ(platform::open_input({path.string()}), nullptr);               // gone
    EXPECT_EQ(platform::open_input({path.parent_path().string()}), nullptr); // a directory
    std::filesystem::remove(folder);
}

} // namespace
} // namespace fdswave
