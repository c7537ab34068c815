// The reading's one form: its numbers in the C locale, the note names, and
// the whole line for waves made here.
#include "reading_form.hpp"
#include "wavetable.hpp"

#include "wave_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace fdswave {
namespace {

using test::wave_of;

TEST(ReadingForm, FixedDecimals) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{0, 3, "0.000"},        {100.2272727, 3, "100.227"},
                 {200.4545, 1, "200.5"}, {0.0049, 2, "0.00"},
                 {-0.5, 0, "-1"},        {-12.345, 2, "-12.35"},
                 {2048, 3, "2048.000"},  {1.05, 3, "1.050"},
                 {22050, 2, "22050.00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(fixed_decimals(c.value, c.decimals), c.text) << c.value;
    }
}

TEST(ReadingForm, NotesAndCents) {
    // Frequencies of equal temperament, A4 = 440 Hz, made of their key number
    // here; the period handed over is the rate over the frequency.
    const struct {
        double key; // MIDI's numbering: A4 69, C4 60
        double cents_off;
        const char* note;
        std::uint32_t rate;
        int cents;
    } cases[] = {
        {69, 0, "A4", 44100, 0},     {57, 0, "A3", 44100, 0},   {60, 0, "C4", 44100, 0},
        {61, 0, "C#4", 48000, 0},    {70, 0, "A#4", 96000, 0},  {71, -20, "B4", 44100, -20},
        {59, 30, "B3", 44100, 30},   {72, 49, "C5", 44100, 49}, {33, 0, "A1", 44100, 0},
        {23, -49, "B0", 44100, -49}, {100, 0, "E7", 44100, 0},  {11, 10, "B-1", 8000, 10},
        {12, 0, "C0", 8000, 0}};
    for (const auto& c : cases) {
        const double hz = 440 * std::pow(2.0, (c.key + c.cents_off / 100 - 69) / 12);
        const Pitch pitch = pitch_of(c.rate / hz, c.rate);
        SCOPED_TRACE(c.note);
        EXPECT_NEAR(pitch.hz, hz, 0.005);
        EXPECT_EQ(pitch.note, c.note);
        EXPECT_EQ(pitch.cents, c.cents);
    }
    // No reading, or no rate: no pitch.
    for (const Pitch& none : {pitch_of(0, 44100), pitch_of(100, 0)}) {
        EXPECT_EQ(none.hz, 0);
        EXPECT_EQ(none.note, "");
        EXPECT_EQ(none.cents, 0);
    }
}

constexpr double PI = 3.14159265358979323846;

// A wave of `count` samples: `level` times a sine of `period` samples.
WaveData sine_wave(double period, std::uint32_t count, double level) {
    std::vector<std::int16_t> samples(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        samples[k] = static_cast<std::int16_t>(std::lround(level * std::sin(2 * PI * k / period)));
    }
    return wave_of(samples);
}

TEST(ReadingForm, WholeLine) {
    // One cycle: no reading; the table's levels and the peak all the same.
    const WaveData one = sine_wave(100, 100, 32767);
    EXPECT_EQ(
        reading_json(one, make_wavetable(one), 44100),
        "{\"form\":1,\"samples\":100,\"rate\":44100,\"cycles\":0,\"period\":0,"
        "\"period_exact\":0.000,\"start\":0,\"hz\":0.00,\"note\":\"\",\"cents\":0,"
        "\"waver_cents\":0,\"table_low\":0,\"table_high\":63,\"steps_used\":64,"
        "\"peak\":32767,\"cycle_peak\":0,\"quiet\":false,"
        "\"steps_words\":\"64 of the 64 steps (0 to 63)\",\"pitch_words\":\"\","
        "\"cut_raises\":false,\"cycle_name\":\"\",\"cut_line_posix\":\"\",\"cut_line_cmd\":\"\","
        "\"full_name\":\"input-full.wav\","
        "\"raise_line_posix\":\"sox --no-clobber -D input.wav input-full.wav gain -n -0.1\","
        "\"raise_line_cmd\":\"sox --no-clobber -D input.wav input-full.wav gain -n -0.1\","
        "\"cut_name\":\"\",\"cycle_line_posix\":\"\",\"cycle_line_cmd\":\"\","
        "\"made_levels\":[],\"note_harmonics\":[],\"made_harmonics\":[],\"made_rate\":0,"
        "\"chord_notes\":0}");
    // A quiet tone of 200.25 samples: 220.22 Hz at 44100, A3 and 2 cents,
    // whose table uses 8 of the 64 steps.
    const WaveData quiet = sine_wave(200.25, 44100, 4000);
    // The sine rises through zero at 21 * 200.25 = 4205.25, the first such
    // crossing past the attack's 4096 samples: the cut starts at 4206.
    const std::string form = reading_json(quiet, make_wavetable(quiet), 44100);
    const MadeCycle made = make_cycle(quiet, read_cycles(quiet));
    ASSERT_TRUE(made.made);
    std::string levels;
    for (const std::uint8_t level : made.levels) {
        levels += (levels.empty() ? "" : ",") + std::to_string(level);
    }
    // The harmonics' numbers are the maker's (its own test holds them).
    EXPECT_EQ(form.substr(0, form.find(",\"note_harmonics\":[")),
              "{\"form\":1,\"samples\":44100,\"rate\":44100,\"cycles\":220,\"period\":200,"
              "\"period_exact\":200.250,\"start\":4206,\"hz\":220.22,\"note\":\"A3\",\"cents\":2,"
              "\"waver_cents\":0,\"table_low\":28,\"table_high\":35,\"steps_used\":8,"
              "\"peak\":4000,\"cycle_peak\":4000,\"quiet\":true,"
              "\"steps_words\":\"8 of the 64 steps (28 to 35)\","
              "\"pitch_words\":\"200.3 samples: 220.2 Hz, A3 +2 cents\",\"cut_raises\":true,"
              "\"cycle_name\":\"input-cycle.wav\","
              "\"cut_line_posix\":\"sox --no-clobber -D input.wav -b 16 -c 1 -e signed-integer "
              "input-cut.wav trim 4206s 200s gain -n -0.1\","
              "\"cut_line_cmd\":\"sox --no-clobber -D input.wav -b 16 -c 1 -e signed-integer "
              "input-cut.wav trim 4206s 200s gain -n -0.1\","
              "\"full_name\":\"input-full.wav\","
              "\"raise_line_posix\":\"sox --no-clobber -D input.wav input-full.wav gain -n -0.1\","
              "\"raise_line_cmd\":\"sox --no-clobber -D input.wav input-full.wav gain -n -0.1\","
              "\"cut_name\":\"input-cut.wav\","
              "\"cycle_line_posix\":\"fdswave-chart --cycle input.wav input-cycle.wav\","
              "\"cycle_line_cmd\":\"fdswave-chart --cycle input.wav input-cycle.wav\","
              "\"made_levels\":[" +
                  levels + "]");
    // A sine: its first harmonic, the loudest.
    EXPECT_NE(form.find("\"note_harmonics\":[0.0,"), std::string::npos) << form;
    EXPECT_NE(form.find("\"made_harmonics\":[0.0,"), std::string::npos) << form;
    // 64 times 44100 / 200.25.
    EXPECT_NE(form.find(",\"made_rate\":14094,\"chord_notes\":0}"), std::string::npos) << form;
}

} // namespace
} // namespace fdswave
