#include "wave_input.hpp"

#include "check.hpp"
#include "platform.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace fdswave {

namespace {

// The only sample width the converter takes.
constexpr std::uint32_t ACCEPTED_BITS = 16;

// Bytes of the format chunk's fields that the walk reads or skips: format tag,
// channels, sample rate, byte rate, block align, bits per sample.
constexpr std::uint32_t FORMAT_FIELDS_SIZE = 16;

// Bytes asked of the stream at a time when loading samples: large enough to
// cost nothing, small enough for any C runtime's read limits.
constexpr std::size_t LOAD_BLOCK_SIZE = std::size_t{64} << 20;

// The unsigned value of `size` little-endian bytes (at most 4).
std::uint32_t little_endian(const unsigned char* bytes, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    }
    return value;
}

// Reads an unsigned little-endian field of `size` bytes (at most 4) and
// returns how many bytes the stream delivered.
std::size_t read_field(std::FILE* stream, std::size_t size, std::uint32_t& field) {
    unsigned char bytes[4] = {};
    const std::size_t delivered = std::fread(bytes, 1, size, stream);
    field = little_endian(bytes, delivered);
    return delivered;
}

// Reads a four-character code into `id`, which stays a NUL-terminated text.
std::size_t read_fourcc(std::FILE* stream, char (&id)[5]) {
    std::fill(std::begin(id), std::end(id), '\0');
    return std::fread(id, 1, 4, stream);
}

// Chunk sizes reach 4 GiB with their pad byte, past a 32-bit `long`.
void skip(std::FILE* stream, std::uint64_t distance, unsigned line_no) {
    const int status = platform::seek_forward(stream, distance);
    check(CHECK_SEEK, static_cast<std::uintptr_t>(status != 0), 0, line_no);
}

// A chunk's contents are followed by a pad byte when their size is odd: RIFF
// chunks start on even offsets.
std::uint64_t padded(std::uint32_t chunk_size) {
    return std::uint64_t{chunk_size} + (chunk_size & 1u);
}

// The walk's search for a chunk, failing at `read_line` for a header cut
// short and at `skip_line` for a refused skip.
std::uint32_t find_chunk(std::FILE* stream, const char (&name)[5], unsigned read_line,
                         unsigned skip_line) {
    std::uint32_t size = 0;
    const ChunkSearch found = search_chunk(stream, name, size);
    constexpr std::size_t HEADER_SIZE = 8;
    check(CHECK_EQUAL, found == ChunkSearch::header_cut_short ? 0 : HEADER_SIZE, HEADER_SIZE,
          read_line);
    check(CHECK_SEEK, static_cast<std::uintptr_t>(found == ChunkSearch::skip_refused), 0,
          skip_line);
    return size;
}

} // namespace

ChunkSearch search_chunk(std::FILE* stream, const char (&name)[5], std::uint32_t& size) {
    for (;;) {
        unsigned char header[8] = {};
        if (std::fread(header, 1, sizeof header, stream) != sizeof header) {
            return ChunkSearch::header_cut_short;
        }
        size = little_endian(header + 4, 4);
        if (std::memcmp(header, name, 4) == 0) {
            return ChunkSearch::found;
        }
        if (platform::seek_forward(stream, padded(size)) != 0) {
            return ChunkSearch::skip_refused;
        }
    }
}

void SampleStore::Release::operator()(unsigned char* block) const {
    platform::release(block, size);
}

SampleStore SampleStore::obtain(std::uint32_t count) {
    SampleStore store;
    // A 32-bit build cannot address a store near 4 GiB.
    const std::uint64_t size_wanted = 2 * std::uint64_t{count};
    if (count == 0 || size_wanted > std::uint64_t{SIZE_MAX}) {
        return store;
    }
    const auto size = static_cast<std::size_t>(size_wanted);
    store.bytes_ =
        std::unique_ptr<unsigned char, Release>(platform::obtain_zeroed(size), Release{size});
    return store;
}

WaveData read_wave(std::FILE* stream) {
    char id[5];
    std::uint32_t format_tag = 0;
    std::uint32_t channels = 0;
    WaveData wave;

    check(CHECK_EQUAL, read_fourcc(stream, id), 4, LINE_READ_RIFF);
    check(CHECK_TEXT, address_value(id), address_value("RIFF"), LINE_RIFF_TEXT);
    skip(stream, 4, LINE_SKIP_RIFF_SIZE); // RIFF size: never needed
    check(CHECK_EQUAL, read_fourcc(stream, id), 4, LINE_READ_WAVE);
    check(CHECK_TEXT, address_value(id), address_value("WAVE"), LINE_WAVE_TEXT);

    const std::uint32_t format_size =
        find_chunk(stream, "fmt ", LINE_READ_FORMAT_TAG, LINE_SKIP_TO_FORMAT);
    // A format chunk too short for its fields is no PCM format chunk.
    check(CHECK_EQUAL, static_cast<std::uintptr_t>(format_size >= FORMAT_FIELDS_SIZE), 1,
          LINE_FORMAT_TAG);
    check(CHECK_EQUAL, read_field(stream, 2, format_tag), 2, LINE_READ_FORMAT_TAG);
    check(CHECK_EQUAL, format_tag, 1, LINE_FORMAT_TAG); // 1: integer PCM
    check(CHECK_EQUAL, read_field(stream, 2, channels), 2, LINE_READ_CHANNELS);
    check(CHECK_EQUAL, channels, 1, LINE_CHANNELS);
    skip(stream, 10, LINE_SKIP_RATES); // sample rate, byte rate, block align
    check(CHECK_EQUAL, read_field(stream, 2, wave.bits_per_sample), 2, LINE_READ_BITS);
    check(CHECK_EQUAL, wave.bits_per_sample, ACCEPTED_BITS, LINE_BITS);
    constexpr std::uint32_t bytes_per_sample = ACCEPTED_BITS / 8; // the width just checked
    // The rest of the format chunk (an extension), then the chunks up to "data".
    skip(stream, padded(format_size) - FORMAT_FIELDS_SIZE, LINE_SKIP_TO_DATA);
    const std::uint32_t data_size =
        find_chunk(stream, "data", LINE_READ_DATA_HEADER, LINE_SKIP_TO_DATA);

    // An odd last byte of the data chunk is never read.
    wave.sample_count = data_size / bytes_per_sample;
    wave.sample_store = SampleStore::obtain(wave.sample_count);
    check(CHECK_ALLOC, address_value(wave.sample_store.data()), 0, LINE_ALLOC_STORE);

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
