// The page's way to the chart's reading: the worker asks the WebAssembly chart
// module for the reading's one form, of a file that the module reads or of
// samples that the worker hands over (a sound mixed to one channel), without
// running the chart command or reading its image.
#include "check.hpp"
#include "reading_form.hpp"
#include "wave_input.hpp"
#include "wavetable.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The last form given out, kept until the next call.
std::string last_form;

// The page cannot see the visitor's folder: the lines name NAME-cycle.wav and
// NAME-full.wav, and their --no-clobber keeps a file of that name.
const char* hand_out(const fdswave::WaveData& wave, std::uint32_t rate, std::string_view name) {
    last_form = fdswave::reading_json(wave, fdswave::make_wavetable(wave), rate, name);
    return last_form.c_str();
}

} // namespace

// The form of the WAV file `path` (one that the chart command takes), or null
// when it cannot be opened. Its lines name the file by its base name.
extern "C" const char* fdswave_reading_of_file(const char* path) {
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        return nullptr;
    }
    const fdswave::WaveData wave = fdswave::read_wave(stream);
    const std::uint32_t rate = fdswave::header_sample_rate(stream);
    std::fclose(stream);
    return hand_out(wave, rate, fdswave::base_name(path));
}

// The form of `count` 16-bit samples at `rate` samples a second, or null when
// there are none or their store cannot be had. Its lines name input.wav.
extern "C" const char* fdswave_reading_of_samples(const std::int16_t* samples, std::uint32_t count,
                                                  std::uint32_t rate) {
    fdswave::WaveData wave;
    wave.bits_per_sample = 16;
    wave.sample_count = count;
    wave.sample_store = fdswave::SampleStore::obtain(count);
    if (count == 0 || !wave.sample_store) {
        return nullptr;
    }
    // The store holds little-endian bytes, as WebAssembly's memory does.
    std::memcpy(wave.sample_store.data(), samples, 2 * std::size_t{count});
    return hand_out(wave, rate, "input.wav");
}
