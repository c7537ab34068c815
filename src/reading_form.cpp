/*
 * Turns a wave and its table into a set of facts, and those facts into one line of JSON.
 * wave_facts takes the cycle reading first, because the pitch, the cut cycle's peak, two of the
 * new names and the made cycle all follow from it. reading_json then formats the facts, taking its
 * sentences and command lines from the functions of user_words.hpp, which read the same facts.
 * Numbers with a fraction pass through fixed_decimals and free text through json_string.
 * header_sample_rate stands apart and gets a rate from a seekable WAV stream. No state is kept
 * between calls.
 */
#include "reading_form.hpp"

#include "platform.hpp"
#include "user_words.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fdswave {

namespace {

constexpr const char* NOTE_NAMES[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                        "F#", "G",  "G#", "A",  "A#", "B"};

// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would overflow
// when shifted by 24. The result does not depend on the host's byte order.
std::uint32_t little_endian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The largest absolute value of the samples from `first` up to `end`.
std::uint32_t peak_between(const WaveData& wave, std::uint32_t first, std::uint32_t end) {
    // An int holds the 32768 that negating the sample -32768 gives, which 16 bits would not. An
    // empty range leaves 0.
    int peak = 0;
    for (std::uint32_t k = first; k < std::min(end, wave.sample_count); ++k) {
        const int value = wave.sample_store[k];
        peak = std::max(peak, value < 0 ? -value : value);
    }
    return static_cast<std::uint32_t>(peak);
}

// `text` as a JSON string. Besides " and \, & < > go as \u00XX, so that the
// form stands in an XML element as it is; control characters likewise.
std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Unsigned, so that the bytes of a UTF-8 character, 0x80 and up, are not negative: they
        // would pass for control characters and index HEX out of range. They go out unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F || c == '&' || c == '<' || c == '>') {
            constexpr const char* HEX = "0123456789abcdef";
            out += "\\u00";
            out += HEX[byte >> 4];
            out += HEX[byte & 0xFu];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

// Works on a whole number scaled by 10^decimals, so no locale can change the dot. With 3 decimals
// 3.007 becomes 3007, which splits into 3 and 7.
std::string fixed_decimals(double value, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    const long long scaled = std::llround(value * static_cast<double>(scale));
    const long long magnitude = scaled < 0 ? -scaled : scaled;
    // The sign comes from the scaled number, not the quotient: -0.25 keeps its minus although its
    // whole part is 0, and -0.001 at 2 decimals prints 0.00 without one.
    std::string text = (scaled < 0 ? "-" : "") + std::to_string(magnitude / scale);
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % scale);
        // Restores the zeros that to_string drops: 7 becomes 007, without which 3.007 would read
        // 3.7.
        fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
        text += "." + fraction;
    }
    return text;
}

// A period of 100 samples at 44100 gives 441.00 Hz, key 69.04, and so A4 with 4 cents.
Pitch pitch_of(double period_exact, std::uint32_t rate) {
    Pitch pitch;
    // Written as a negated comparison so that a NaN period is turned away too, along with zero and
    // negative ones.
    if (!(period_exact > 0) || rate == 0) {
        return pitch;
    }
    // Rounded as printed, so that the note and cents follow from the hz shown.
    pitch.hz = static_cast<double>(std::llround(rate / period_exact * 100)) / 100;
    // A frequency under 0.005 Hz has rounded to 0, and its logarithm would be no usable key.
    if (!(pitch.hz > 0)) {
        pitch.hz = 0;
        return pitch;
    }
    // MIDI's numbering: A4 is 69, C4 is 60, C-1 is 0.
    const double key = 69 + 12 * std::log2(pitch.hz / 440);
    const double nearest_key = std::round(key);
    const auto nearest = static_cast<long long>(nearest_key);
    pitch.cents =
        static_cast<int>(std::clamp<long long>(std::llround((key - nearest_key) * 100), -50, 50));
    // Division rounded down, since C++ rounds towards zero: key -1 must fall in octave -2, not -1.
    // That keeps `within` in 0..11, the valid indexes of NOTE_NAMES: -1 gives 11, a B, and 69
    // gives octave 4 and 9, an A.
    const long long octave = (nearest >= 0 ? nearest / 12 : -((11 - nearest) / 12)) - 1;
    const long long within = nearest - (octave + 1) * 12;
    pitch.note = std::string(NOTE_NAMES[within]) + std::to_string(octave);
    return pitch;
}

std::uint32_t peak_of(const WaveData& wave) {
    return peak_between(wave, 0, wave.sample_count);
}

WaveFacts wave_facts(const WaveData& wave, const Wavetable& table, std::uint32_t sample_rate,
                     std::uint32_t peak, std::string_view name, const NameTaken& taken) {
    WaveFacts facts;
    facts.samples = wave.sample_count;
    facts.rate = sample_rate;
    facts.reading = read_cycles(wave, sample_rate);
    facts.pitch = pitch_of(facts.reading.period_exact, sample_rate);
    facts.table_low = *std::min_element(table.begin(), table.end());
    facts.table_high = *std::max_element(table.begin(), table.end());
    facts.peak = peak;
    // The replacement comes before the free names, which are built from facts.name and so match
    // the file that the command lines mention.
    facts.name = name_shows(name) ? std::string(name) : "input.wav";
    // Set even without a reading, since raising the whole wave needs no cycle.
    facts.full_name = free_name(facts.name, "full", taken);
    // Without a reading the cut and cycle names stay empty and `made` keeps its defaults, which
    // reading_json shows as empty lists.
    if (facts.reading.cycles != 0) {
        // cut_raises decides by this peak, not by the whole wave's: a soft cycle in a loud file
        // still gets raised.
        facts.cycle_peak =
            peak_between(wave, facts.reading.start, facts.reading.start + facts.reading.period);
        facts.cycle_name = free_name(facts.name, "cycle", taken);
        facts.cut_name = free_name(facts.name, "cut", taken);
        facts.made = make_cycle(wave, facts.reading);
    }
    return facts;
}

WaveFacts wave_facts(const WaveData& wave, const Wavetable& table, std::uint32_t sample_rate,
                     std::string_view name, const NameTaken& taken) {
    return wave_facts(wave, table, sample_rate, peak_of(wave), name, taken);
}

std::string reading_json(const WaveFacts& facts) {
    const CycleReading& r = facts.reading;
    // The value goes in as it stands, so text must arrive already quoted and escaped.
    const auto pair = [](const char* key, const std::string& value) {
        return std::string("\"") + key + "\":" + value;
    };
    const auto whole = [](auto value) { return std::to_string(value); };
    std::string json = "{";
    json += pair("form", whole(READING_FORM)) + ",";
    json += pair("samples", whole(facts.samples)) + ",";
    json += pair("rate", whole(facts.rate)) + ",";
    json += pair("cycles", whole(r.cycles)) + ",";
    json += pair("period", whole(r.period)) + ",";
    json += pair("period_exact", fixed_decimals(r.period_exact, 3)) + ",";
    json += pair("start", whole(r.start)) + ",";
    json += pair("hz", fixed_decimals(facts.pitch.hz, 2)) + ",";
    // Needs no escaping: a note holds only a letter, #, digits and a minus sign, or nothing.
    json += pair("note", "\"" + facts.pitch.note + "\"") + ",";
    json += pair("cents", whole(facts.pitch.cents)) + ",";
    json += pair("waver_cents", whole(std::llround(r.waver_cents))) + ",";
    json += pair("table_low", whole(facts.table_low)) + ",";
    json += pair("table_high", whole(facts.table_high)) + ",";
    json += pair("steps_used", whole(facts.steps_used())) + ",";
    json += pair("peak", whole(facts.peak)) + ",";
    // The words of every front, made once (user_words.hpp).
    const auto truth = [](bool value) { return std::string(value ? "true" : "false"); };
    json += pair("cycle_peak", whole(facts.cycle_peak)) + ",";
    json += pair("quiet", truth(quiet_peak(facts.peak))) + ",";
    json += pair("steps_words", json_string(steps_words(facts))) + ",";
    json += pair("pitch_words", json_string(pitch_words(facts))) + ",";
    json += pair("cut_raises", truth(cut_raises(facts))) + ",";
    json += pair("cycle_name", json_string(facts.cycle_name)) + ",";
    json += pair("cut_line_posix", json_string(cut_line(facts, Shell::posix))) + ",";
    json += pair("cut_line_cmd", json_string(cut_line(facts, Shell::cmd))) + ",";
    json += pair("full_name", json_string(facts.full_name)) + ",";
    json += pair("raise_line_posix", json_string(raise_line(facts, Shell::posix))) + ",";
    json += pair("raise_line_cmd", json_string(raise_line(facts, Shell::cmd))) + ",";
    // The made cycle: its line, its 64 steps, and the note's harmonics 1..31
    // beside the made table's, in dB below the loudest (empty without a reading).
    json += pair("cut_name", json_string(facts.cut_name)) + ",";
    json += pair("cycle_line_posix", json_string(cycle_line(facts, Shell::posix))) + ",";
    json += pair("cycle_line_cmd", json_string(cycle_line(facts, Shell::cmd))) + ",";
    const auto list = [&facts](const auto& values, int decimals) {
        std::string text = "[";
        // Testing made.made in the loop condition yields [] when no cycle was made, so the key is
        // present either way.
        for (std::size_t i = 0; facts.made.made && i < values.size(); ++i) {
            text += (i == 0 ? "" : ",") + fixed_decimals(values[i], decimals);
        }
        return text + "]";
    };
    json += pair("made_levels", list(facts.made.levels, 0)) + ",";
    json += pair("note_harmonics", list(facts.made.note, 1)) + ",";
    json += pair("made_harmonics", list(facts.made.table, 1)) + ",";
    // The made cycle's sample rate: looped, it plays at the note's pitch.
    json += pair("made_rate", whole(facts.made.made ? cycle_rate(r, facts.rate) : 0)) + ",";
    // 2 to 4 where the sound is a chord whose notes share the period; else 0.
    json += pair("chord_notes", whole(r.chord_notes)) + "}";
    return json;
}

std::string reading_json(const WaveData& wave, const Wavetable& table, std::uint32_t sample_rate,
                         std::string_view name, const NameTaken& taken) {
    return reading_json(wave_facts(wave, table, sample_rate, name, taken));
}

std::uint32_t header_sample_rate(std::FILE* stream) {
    unsigned char header[12] = {};
    // The order matters: the names are compared only after all 12 bytes were read. A stream that
    // cannot seek stops at the first test. The stream's position is not put back afterwards.
    if (std::fseek(stream, 0, SEEK_SET) != 0 || std::fread(header, 1, 12, stream) != 12 ||
        std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) {
        return 0;
    }
    std::uint32_t size = 0;
    unsigned char fields[8] = {};
    // The format tag, the channels, then the rate.
    return search_chunk(stream, "fmt ", size) == ChunkSearch::found &&
                   std::fread(fields, 1, 8, stream) == 8
               ? little_endian32(fields + 4)
               : 0;
}

} // namespace fdswave
