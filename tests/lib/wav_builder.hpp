// Builds WAV files byte by byte for the tests, so every header field can be
// set to a wrong value on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fdswave::test {

struct WavHeader {
    std::string riff = "RIFF";
    std::optional<std::uint32_t> riff_size; // default: the bytes after the field
    std::string wave = "WAVE";
    std::string fmt = "fmt ";
    std::uint32_t fmt_size = 16;
    std::uint16_t format_tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t sample_rate = 44100;
    std::uint16_t bits_per_sample = 16;
    std::string data = "data";
    std::optional<std::uint32_t> data_size; // default: the bytes of the samples
};

inline void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// The 16 bytes of the format chunk's fields: tag, channels, rates, block
// align and bits per sample.
inline std::string format_fields(const WavHeader& h = {}) {
    const std::uint32_t block_align = h.channels * (h.bits_per_sample / 8u);
    std::string out;
    put_le(out, h.format_tag, 2);
    put_le(out, h.channels, 2);
    put_le(out, h.sample_rate, 4);
    put_le(out, h.sample_rate * block_align, 4);
    put_le(out, block_align, 2);
    put_le(out, h.bits_per_sample, 2);
    return out;
}

inline std::string sample_bytes(const std::vector<std::int16_t>& samples) {
    std::string out;
    for (const std::int16_t s : samples) {
        put_le(out, static_cast<std::uint16_t>(s), 2);
    }
    return out;
}

// A canonical 44-byte header followed by the samples, little-endian.
inline std::string wav_bytes(const std::vector<std::int16_t>& samples, const WavHeader& h = {}) {
    const auto data_bytes = static_cast<std::uint32_t>(2 * samples.size());
    std::string out;
    out += h.riff.substr(0, 4);
    put_le(out, h.riff_size.value_or(36 + data_bytes), 4);
    out += h.wave.substr(0, 4);
    out += h.fmt.substr(0, 4);
    put_le(out, h.fmt_size, 4);
    out += format_fields(h);
    out += h.data.substr(0, 4);
    put_le(out, h.data_size.value_or(data_bytes), 4);
    return out + sample_bytes(samples);
}

// One chunk: identifier, size (by default the contents' length), contents, and
// the pad byte that follows odd-sized contents.
inline std::string chunk(const std::string& id, const std::string& contents,
                         std::optional<std::uint32_t> size = {}) {
    std::string out = id.substr(0, 4);
    put_le(out, size.value_or(static_cast<std::uint32_t>(contents.size())), 4);
    out += contents;
    if (contents.size() % 2 != 0) {
        out += '\0';
    }
    return out;
}

// "RIFF", its size, "WAVE" and the given chunks.
inline std::string riff_wave(const std::string& chunks) {
    std::string out = "RIFF";
    put_le(out, static_cast<std::uint32_t>(4 + chunks.size()), 4);
    return out + "WAVE" + chunks;
}

} // namespace fdswave::test
