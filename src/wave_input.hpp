// WAV input: the header walk and the loading of the samples.
//
// The walk reads the RIFF and WAVE identifiers, then finds the "fmt " chunk and
// after it the "data" chunk by name, skipping every other chunk (metadata such
// as LIST, bext, fact or JUNK) and the format chunk's extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace fdswave {

// Checkpoint numbers of the walk, printed in failure reports.
enum : unsigned {
    LINE_READ_RIFF = 62,
    LINE_RIFF_TEXT = 63,
    LINE_SKIP_RIFF_SIZE = 66,
    LINE_READ_WAVE = 70,
    LINE_WAVE_TEXT = 71,
    LINE_SKIP_TO_FORMAT = 74,  // a chunk before "fmt "
    LINE_READ_FORMAT_TAG = 79, // also the chunk headers before it
    LINE_FORMAT_TAG = 80,      // also a format chunk too short for its fields
    LINE_READ_CHANNELS = 85,
    LINE_CHANNELS = 86,
    LINE_SKIP_RATES = 89,
    LINE_READ_BITS = 93,
    LINE_BITS = 94,
    LINE_SKIP_TO_DATA = 100,     // the format chunk's rest and the chunks before "data"
    LINE_READ_DATA_HEADER = 104, // the chunk headers up to and with "data"
    LINE_ALLOC_STORE = 114,
    LINE_READ_SAMPLE = 121,
};

// The samples of the data chunk in file order. They are kept as the file's
// little-endian bytes and decoded on access, so loading is a plain copy and
// the result is the same on any host.
class SampleStore {
public:
    SampleStore() = default;

    // A zero-filled store of `count` samples; empty when the memory cannot be had
    // (and always for a count of 0).
    static SampleStore obtain(std::uint32_t count);

    explicit operator bool() const { return bytes_ != nullptr; }
    const unsigned char* data() const { return bytes_.get(); }
    unsigned char* data() { return bytes_.get(); }

    // Sample k as a signed 16-bit value.
    std::int16_t operator[](std::uint32_t k) const {
        const unsigned char* p = bytes_.get() + 2 * static_cast<std::size_t>(k);
        const auto bits = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        return static_cast<std::int16_t>(bits >= 0x8000 ? bits - 0x10000 : bits);
    }

private:
    struct Release {
        std::size_t size;
        void operator()(unsigned char* block) const;
    };
    std::unique_ptr<unsigned char, Release> bytes_;
};

// What the walk hands to the sampler.
struct WaveData {
    std::uint32_t bits_per_sample = 0;
    std::uint32_t sample_count = 0;
    SampleStore sample_store;
};

// How a search for a chunk ended.
enum class ChunkSearch { found, header_cut_short, skip_refused };

// The one chunk walk: reads chunk headers (a 4-byte identifier and a 4-byte
// little-endian size), skipping every chunk whose identifier is not exactly
// `name`, until it finds that one: `size` is then its size and the stream is
// at its contents. Every turn consumes 8 bytes at least, so the search ends at
// the end of the file. read_wave fails at its checkpoints where it does not
// find; the chart reads the sample rate through it.
ChunkSearch search_chunk(std::FILE* stream, const char (&name)[5], std::uint32_t& size);

// Walks the header and loads every sample. Returns only when every checkpoint
// passed; any failure ends the process through `check`.
WaveData read_wave(std::FILE* stream);

} // namespace fdswave
