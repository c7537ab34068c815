// Writes canonical 16-bit mono PCM WAV files of simple waveforms, for the
// bundled examples, the tests and the benchmarks.
//
//   wavgen [--info] [--cycles K] SHAPE SAMPLES OUT.wav
//
// SHAPE is one of: sine (one cycle, 32767 * sin(2 pi i / n) rounded), saw (one
// rising cycle from -32768), square (one cycle, +32767 then -32768), pulse (a
// 25 % pulse: +32767 for the first quarter, then -32768), triangle (one
// cycle), noise (a fixed pseudo-random sequence). SAMPLES is a decimal count
// from 1 to the most a WAV header can describe. --info puts an INFO LIST chunk
// (the software's name) between the format and data chunks, as many
// converters do. --cycles K repeats the shape K times across the samples (a
// recording of many cycles, such as a second of 440 Hz).
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

void put_le(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFFu));
    }
}

std::int16_t sample_at(const std::string& shape, std::uint64_t i, std::uint64_t n,
                       std::uint32_t& noise) {
    const double pi = 3.14159265358979323846;
    const double phase = static_cast<double>(i) / static_cast<double>(n);
    if (shape == "sine") {
        return static_cast<std::int16_t>(std::lround(32767.0 * std::sin(2.0 * pi * phase)));
    }
    if (shape == "saw") {
        return static_cast<std::int16_t>(-32768 + static_cast<long>(65535.0 * phase));
    }
    if (shape == "square") {
        return static_cast<std::int16_t>(2 * i < n ? 32767 : -32768);
    }
    if (shape == "pulse") {
        return static_cast<std::int16_t>(4 * i < n ? 32767 : -32768);
    }
    if (shape == "triangle") {
        const double t = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        return static_cast<std::int16_t>(std::lround(32767.0 * t));
    }
    noise = noise * 1664525u + 1013904223u; // a fixed LCG: the same file every time
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(noise >> 16));
}

// The most samples whose data size and RIFF size fit their 32-bit fields.
unsigned long long max_count(std::uint32_t header_bytes) {
    return (0xFFFFFFFFull - (header_bytes - 8)) / 2;
}

// The sample count: decimal digits only, from 1 to max_count().
bool parse_count(const char* text, std::uint32_t header_bytes, std::uint64_t& count) {
    if (*text == '\0' || std::strspn(text, "0123456789") != std::strlen(text)) {
        return false;
    }
    errno = 0;
    const unsigned long long n = std::strtoull(text, nullptr, 10);
    count = n;
    return errno == 0 && n >= 1 && n <= max_count(header_bytes);
}

// An INFO LIST chunk naming the software, as converters write it.
std::vector<unsigned char> info_chunk() {
    static const char software[] = "wavgen"; // with its NUL: 7 bytes, then a pad byte
    std::vector<unsigned char> chunk = {'L', 'I', 'S', 'T'};
    put_le(chunk, 4 + 8 + sizeof software + 1, 4);
    chunk.insert(chunk.end(), {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T'});
    put_le(chunk, sizeof software, 4);
    chunk.insert(chunk.end(), std::begin(software), std::end(software));
    chunk.push_back(0); // pad byte
    return chunk;
}

} // namespace

int main(int argc, char** argv) {
    bool with_info = false;
    std::uint64_t cycles = 1;
    for (;;) {
        if (argc > 1 && std::strcmp(argv[1], "--info") == 0) {
            with_info = true;
            --argc;
            ++argv;
        } else if (argc > 2 && std::strcmp(argv[1], "--cycles") == 0) {
            char* end = nullptr;
            cycles = std::strtoull(argv[2], &end, 10);
            if (*argv[2] < '1' || *argv[2] > '9' || *end != '\0' || cycles > 1000000) {
                (void)std::fprintf(stderr, "wavgen: --cycles takes a count from 1 to 1000000: %s\n",
                                   argv[2]);
                return 2;
            }
            argc -= 2;
            argv += 2;
        } else {
            break;
        }
    }
    if (argc != 4) {
        (void)std::fprintf(stderr, "usage: wavgen [--info] [--cycles K] "
                                   "sine|saw|square|pulse|triangle|noise SAMPLES OUT.wav\n");
        return 2;
    }
    const std::string shape = argv[1];
    if (shape != "sine" && shape != "saw" && shape != "square" && shape != "pulse" &&
        shape != "triangle" && shape != "noise") {
        (void)std::fprintf(stderr, "wavgen: unknown shape %s\n", argv[1]);
        return 2;
    }
    const std::vector<unsigned char> info = with_info ? info_chunk() : std::vector<unsigned char>{};
    const auto header_bytes = static_cast<std::uint32_t>(44 + info.size());
    std::uint64_t n = 0;
    if (!parse_count(argv[2], header_bytes, n)) {
        (void)std::fprintf(stderr,
                           "wavgen: the sample count must be a whole number from 1 to %llu: %s\n",
                           max_count(header_bytes), argv[2]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
        (void)std::fprintf(stderr, "wavgen: cannot create %s: %s\n", argv[3], std::strerror(errno));
        return 1;
    }
    const auto data_size = static_cast<std::uint32_t>(2 * n);
    std::vector<unsigned char> bytes;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    put_le(bytes, header_bytes - 8 + data_size, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_le(bytes, 16, 4);    // format chunk size
    put_le(bytes, 1, 2);     // PCM
    put_le(bytes, 1, 2);     // mono
    put_le(bytes, 44100, 4); // sample rate
    put_le(bytes, 88200, 4); // byte rate
    put_le(bytes, 2, 2);     // block align
    put_le(bytes, 16, 2);    // bits per sample
    bytes.insert(bytes.end(), info.begin(), info.end());
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put_le(bytes, data_size, 4);

    std::uint32_t noise = 1;
    for (std::uint64_t i = 0; i < n; ++i) {
        // The place in its cycle, exactly: i * cycles / n past the cycles before.
        const std::uint64_t place = i * cycles % n;
        put_le(bytes, static_cast<std::uint16_t>(sample_at(shape, place, n, noise)), 2);
        if (bytes.size() >= (1u << 20)) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
                break;
            }
            bytes.clear();
        }
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        (void)std::fprintf(stderr, "wavgen: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
