#include "platform.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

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

// A mapping holds the bytes from where the stream stands, on a page's edge or
// not, and leaves the stream there; bytes past the file's end, and a stream
// that is no file, are not mapped.
TEST(Platform, MapsTheBytesAFileHolds) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "fdswave-platform-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr) << folder;
    const auto path = std::filesystem::path(folder) / "input.bin";
    constexpr std::size_t FILE_SIZE = 3 * 65536 + 100; // past the largest page size
    std::string bytes(FILE_SIZE, '\0');
    for (std::size_t i = 0; i < FILE_SIZE; ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    }
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    std::FILE* stream = platform::open_input({path.string()});
    ASSERT_NE(stream, nullptr);
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{44}, std::size_t{4095},
                                 std::size_t{4096}, std::size_t{65536 + 7}}) {
        SCOPED_TRACE(at);
        ASSERT_EQ(std::fseek(stream, static_cast<long>(at), SEEK_SET), 0);
        ASSERT_EQ(std::fgetc(stream), static_cast<unsigned char>(bytes[at])); // through the buffer
        const std::size_t from = at + 1;
        const std::size_t size = FILE_SIZE - from;
        EXPECT_EQ(platform::map_input(stream, size + 1), nullptr); // one byte past the end
        const unsigned char* block = platform::map_input(stream, size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), size), bytes.substr(from));
        platform::unmap_input(block, size);
        EXPECT_EQ(std::ftell(stream), static_cast<long>(from));
    }
    (void)std::fclose(stream);
    int ends[2] = {};
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "0123", 4), 4);
    std::FILE* piped = ::fdopen(ends[0], "rb");
    ASSERT_NE(piped, nullptr);
    EXPECT_EQ(platform::map_input(piped, 2), nullptr);
    (void)std::fclose(piped);
    (void)::close(ends[1]);
    std::filesystem::remove(path);
    std::filesystem::remove(folder);
}

} // namespace
} // namespace fdswave
