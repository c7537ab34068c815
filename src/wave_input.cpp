#include "wave_input.hpp"

#include "check.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace fdswave {

namespace {

// The only sample width the converter takes.
constexpr std::uint32_t ACCEPTED_BITS = 16;

// Bytes asked of the stream at a time when loading samples: large enough to
// cost nothing, small enough for any C runtime's read limits.
constexpr std::size_t LOAD_BLOCK_SIZE = std::size_t{64} << 20;

// Reads an unsigned little-endian field of `size` bytes (at most 4) and
// returns how many bytes the stream delivered.
std::size_t read_field(std::FILE* stream, std::size_t size, std::uint32_t& field) {
    unsigned char bytes[4] = {};
    const std::size_t delivered = std::fread(bytes, 1, size, stream);
    field = 0;
    for (std::size_t i = 0; i < delivered; ++i) {
        field |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    }
    return delivered;
}

// Reads a four-character code into `id`, which stays a NUL-terminated text.
std::size_t read_fourcc(std::FILE* stream, char (&id)[5]) {
    std::fill(std::begin(id), std::end(id), '\0');
    return std::fread(id, 1, 4, stream);
}

// Zero-filled memory for the store. Loading a large file costs mostly the first
// touches of fresh memory, so on Linux a large store is an anonymous mapping
// that asks for 2 MiB pages: one fault where 4 KiB pages would take 512.
#if defined(__linux__)
constexpr std::size_t HUGE_PAGE_SIZE = std::size_t{2} << 20;

unsigned char* obtain_block(std::size_t size) {
    if (size < HUGE_PAGE_SIZE) {
        return static_cast<unsigned char*>(std::calloc(size, 1));
    }
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        return nullptr;
    }
    (void)::madvise(block, size, MADV_HUGEPAGE); // a hint; 4 KiB pages work too
    return static_cast<unsigned char*>(block);
}

void release_block(unsigned char* block, std::size_t size) {
    if (size < HUGE_PAGE_SIZE) {
        std::free(block);
    } else {
        (void)::munmap(block, size);
    }
}
#else
unsigned char* obtain_block(std::size_t size) {
    return static_cast<unsigned char*>(std::calloc(size, 1));
}

void release_block(unsigned char* block, std::size_t /*size*/) {
    std::free(block);
}
#endif

void skip(std::FILE* stream, long offset, unsigned line_no) {
    const int status = std::fseek(stream, offset, SEEK_CUR);
    check(CHECK_SEEK, static_cast<std::uintptr_t>(status != 0), 0, line_no);
}

} // namespace

void SampleStore::Release::operator()(unsigned char* block) const {
    release_block(block, size);
}

SampleStore SampleStore::obtain(std::uint32_t count) {
    SampleStore store;
    // A 32-bit build cannot address a store near 4 GiB.
    const std::uint64_t size_wanted = 2 * std::uint64_t{count};
    if (count == 0 || size_wanted > std::uint64_t{SIZE_MAX}) {
        return store;
    }
    const auto size = static_cast<std::size_t>(size_wanted);
    store.bytes_ = std::unique_ptr<unsigned char, Release>(obtain_block(size), Release{size});
    return store;
}

std::FILE* open_input(const char* path) {
    std::FILE* stream = std::fopen(path, "rb");
    std::error_code ignored;
    if (stream != nullptr && std::filesystem::is_directory(path, ignored)) {
        // POSIX lets a directory be opened for reading; it is still no file.
        (void)std::fclose(stream);
        return nullptr;
    }
    return stream;
}

WaveData read_wave(std::FILE* stream) {
    char id[5];
    std::uint32_t format_tag = 0;
    std::uint32_t channels = 0;
    std::uint32_t data_size = 0;
    WaveData wave;

    check(CHECK_EQUAL, read_fourcc(stream, id), 4, LINE_READ_RIFF);
    check(CHECK_TEXT, word(id), word("RIFF"), LINE_RIFF_TEXT);
    skip(stream, 4, LINE_SKIP_RIFF_SIZE); // RIFF size
    check(CHECK_EQUAL, read_fourcc(stream, id), 4, LINE_READ_WAVE);
    check(CHECK_TEXT, word(id), word("WAVE"), LINE_WAVE_TEXT);
    skip(stream, 8, LINE_SKIP_FMT_HEADER); // "fmt " identifier and chunk size
    check(CHECK_EQUAL, read_field(stream, 2, format_tag), 2, LINE_READ_FORMAT_TAG);
    check(CHECK_EQUAL, format_tag, 1, LINE_FORMAT_TAG); // 1: integer PCM
    check(CHECK_EQUAL, read_field(stream, 2, channels), 2, LINE_READ_CHANNELS);
    check(CHECK_EQUAL, channels, 1, LINE_CHANNELS);
    skip(stream, 10, LINE_SKIP_RATES); // sample rate, byte rate, block align
    check(CHECK_EQUAL, read_field(stream, 2, wave.bits_per_sample), 2, LINE_READ_BITS);
    check(CHECK_EQUAL, wave.bits_per_sample, ACCEPTED_BITS, LINE_BITS);
    constexpr std::uint32_t bytes_per_sample = ACCEPTED_BITS / 8; // the width just checked
    skip(stream, 4, LINE_SKIP_DATA_ID);                           // "data" identifier
    check(CHECK_EQUAL, read_field(stream, 4, data_size), 4, LINE_READ_DATA_SIZE);

    // An odd last byte of the data chunk is never read.
    wave.sample_count = data_size / bytes_per_sample;
    wave.sample_store = SampleStore::obtain(wave.sample_count);
    check(CHECK_ALLOC, word(wave.sample_store.data()), 0, LINE_ALLOC_STORE);

    // Loaded in large blocks straight into the store; when the chunk ends early,
    // the samples that were there are loaded and the first incomplete one is
    // reported.
    const std::size_t wanted = static_cast<std::size_t>(wave.sample_count) * bytes_per_sample;
    std::size_t delivered = 0;
    while (delivered < wanted) {
        const std::size_t request = std::min(wanted - delivered, LOAD_BLOCK_SIZE);
        const std::size_t got =
            std::fread(wave.sample_store.data() + delivered, 1, request, stream);
        delivered += got;
        if (got < request) {
            check(CHECK_EQUAL, delivered % bytes_per_sample, bytes_per_sample, LINE_READ_SAMPLE);
        }
    }
    return wave;
}

} // namespace fdswave
