// The words every front shows, where they are made: the pitch from the form's
// own digits, the quiet verdict from the peak, the steps, the free names and
// the lines that cut a cycle and raise the level, for a POSIX shell and cmd.
#include "reading_form.hpp"
#include "user_words.hpp"
#include "wavetable.hpp"

#include "wave_data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace fdswave {
namespace {

using test::wave_of;

// Facts of a reading of `period_exact` samples at `rate`, as the form has them.
WaveFacts facts_of(double period_exact, std::uint32_t rate) {
    WaveFacts facts;
    facts.reading.cycles = 100;
    facts.reading.period = static_cast<std::uint32_t>(period_exact);
    facts.reading.period_exact = period_exact;
    facts.pitch = pitch_of(period_exact, rate);
    return facts;
}

TEST(UserWords, PitchFromTheFormsOwnDigits) {
    const struct {
        double period_exact;
        std::uint32_t rate;
        const char* words;
    } cases[] = {
        // The form says 200.450: half away from zero, 200.5, whatever the
        // binary value of 200.45 is (a little below it).
        {200.450, 44100, "200.5 samples: 220.0 Hz, A3 +0 cents"},
        {200.449, 44100, "200.4 samples: 220.0 Hz, A3 +0 cents"},
        {200.25, 44100, "200.3 samples: 220.2 Hz, A3 +2 cents"},
        {100.05, 44100, "100.1 samples: 440.8 Hz, A4 +3 cents"},
        // 44100 / 200.4 = 220.0599: the form's 220.06 says 220.1.
        {200.4, 44100, "200.4 samples: 220.1 Hz, A3 +0 cents"},
        {100.227, 48000, "100.2 samples: 478.9 Hz, A#4 +47 cents"},
        {200.450, 0, "200.5 samples"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pitch_words(facts_of(c.period_exact, c.rate)), c.words) << c.period_exact;
    }
    // A chord on a common period is named as one, its pitch the period's.
    WaveFacts chord = facts_of(674.2, 44100);
    chord.reading.chord_notes = 3;
    EXPECT_EQ(pitch_words(chord),
              "674.2 samples: a chord of 3 notes, their common period at 65.4 Hz, C2 +0 cents");
    chord.pitch = pitch_of(674.2, 0);
    EXPECT_EQ(pitch_words(chord), "674.2 samples: a chord of 3 notes");
    WaveFacts none = facts_of(200.45, 44100);
    none.reading.cycles = 0;
    EXPECT_EQ(pitch_words(none), "");
}

TEST(UserWords, StepsAndTheQuietVerdict) {
    WaveFacts facts;
    facts.table_low = 20;
    facts.table_high = 42;
    EXPECT_EQ(steps_words(facts), "23 of the 64 steps (20 to 42)");
    EXPECT_TRUE(quiet_peak(0));
    EXPECT_TRUE(quiet_peak(16383));
    EXPECT_FALSE(quiet_peak(16384));
    EXPECT_FALSE(quiet_peak(32768));
}

TEST(UserWords, NamesAsShellWords) {
    const struct {
        const char* name;
        const char* posix;
        const char* cmd;
    } cases[] = {
        {"lead.wav", "lead.wav", "lead.wav"},
        {"my lead.wav", "\"my lead.wav\"", "\"my lead.wav\""},
        {"it's.wav", "\"it's.wav\"", "\"it's.wav\""},
        // What a POSIX shell reads inside double quotes goes in single quotes
        // there; cmd reads no single quotes, and a Windows name holds no ".
        {"100% lead.wav", "'100% lead.wav'", "\"100% lead.wav\""},
        {"wow!.wav", "'wow!.wav'", "\"wow!.wav\""},
        {"100% it's!.wav", "'100% it'\\''s!.wav'", "\"100% it's!.wav\""},
        {"$HOME.wav", "'$HOME.wav'", "\"$HOME.wav\""},
        {"-x.wav", "./-x.wav", "./-x.wav"},
        {"- x.wav", "\"./- x.wav\"", "\"./- x.wav\""},
        {"a\x01b.wav", "input.wav", "input.wav"},
        {"\xff.wav", "input.wav", "input.wav"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell_word(c.name, Shell::posix), c.posix) << c.name;
        EXPECT_EQ(shell_word(c.name, Shell::cmd), c.cmd) << c.name;
    }
}

TEST(UserWords, FreeNames) {
    const struct {
        const char* file;
        std::vector<std::string> taken;
        const char* cycle;
    } cases[] = {
        {"lead.wav", {}, "lead-cycle.wav"},
        {"lead.wav", {"lead.wav", "lead-full.wav"}, "lead-cycle.wav"},
        {"lead.wav", {"lead-cycle.wav"}, "lead-cycle-2.wav"},
        {"lead.wav",
         {"lead-cycle.wav", "lead-cycle-2.wav", "lead-cycle-4.wav"},
         "lead-cycle-3.wav"},
        {"a.b.wav", {}, "a.b-cycle.wav"},
        {"lead", {}, "lead-cycle.wav"},
        {".hidden", {}, ".hidden-cycle.wav"},
        {"Piano A3 \xc3\xa9.wav", {"Piano A3 \xc3\xa9-cycle.wav"}, "Piano A3 \xc3\xa9-cycle-2.wav"},
    };
    for (const auto& c : cases) {
        const std::set<std::string> there(c.taken.begin(), c.taken.end());
        const NameTaken taken = [&there](const std::string& name) {
            return there.count(name) != 0;
        };
        EXPECT_EQ(free_name(c.file, "cycle", taken), c.cycle) << c.file;
    }
    EXPECT_EQ(free_name("lead.wav", "full", {}), "lead-full.wav");
    // A folder that holds every name still ends the search.
    EXPECT_EQ(free_name("x.wav", "cycle", [](const std::string&) { return true; }),
              "x-cycle-9999.wav");
}

TEST(UserWords, TheLines) {
    WaveFacts facts = facts_of(200.45, 44100);
    facts.reading.start = 4210;
    facts.reading.period = 200;
    const struct {
        const char* name;
        std::uint32_t cycle_peak;
        const char* posix;
        const char* cmd;
        const char* raise_posix;
        const char* cycle_posix; // the made cycle's line
    } cases[] = {
        {"lead.wav", 30000,
         "sox --no-clobber -D lead.wav -b 16 -c 1 -e signed-integer lead-cut.wav trim 4210s 200s",
         "sox --no-clobber -D lead.wav -b 16 -c 1 -e signed-integer lead-cut.wav trim 4210s 200s",
         "sox --no-clobber -D lead.wav lead-full.wav gain -n -0.1",
         "fdswave-chart --cycle lead.wav lead-cycle.wav"},
        // The cycle's own peak below half of full scale: the cut raises it.
        {"100% it's!.wav", 11800,
         "sox --no-clobber -D '100% it'\\''s!.wav' -b 16 -c 1 -e signed-integer "
         "'100% it'\\''s!-cut.wav' trim 4210s 200s gain -n -0.1",
         "sox --no-clobber -D \"100% it's!.wav\" -b 16 -c 1 -e signed-integer "
         "\"100% it's!-cut.wav\" trim 4210s 200s gain -n -0.1",
         "sox --no-clobber -D '100% it'\\''s!.wav' '100% it'\\''s!-full.wav' gain -n -0.1",
         "fdswave-chart --cycle '100% it'\\''s!.wav' '100% it'\\''s!-cycle.wav'"},
        {"-x.wav", 16384,
         "sox --no-clobber -D ./-x.wav -b 16 -c 1 -e signed-integer ./-x-cut.wav trim 4210s 200s",
         "sox --no-clobber -D ./-x.wav -b 16 -c 1 -e signed-integer ./-x-cut.wav trim 4210s 200s",
         "sox --no-clobber -D ./-x.wav ./-x-full.wav gain -n -0.1",
         "fdswave-chart --cycle ./-x.wav ./-x-cycle.wav"},
    };
    for (const auto& c : cases) {
        facts.name = c.name;
        facts.cycle_name = free_name(c.name, "cycle", {});
        facts.cut_name = free_name(c.name, "cut", {});
        facts.full_name = free_name(c.name, "full", {});
        facts.cycle_peak = c.cycle_peak;
        EXPECT_EQ(cut_line(facts, Shell::posix), c.posix) << c.name;
        EXPECT_EQ(cut_line(facts, Shell::cmd), c.cmd) << c.name;
        EXPECT_EQ(raise_line(facts, Shell::posix), c.raise_posix) << c.name;
        EXPECT_EQ(cycle_line(facts, Shell::posix), c.cycle_posix) << c.name;
    }
    facts.reading.cycles = 0;
    EXPECT_EQ(cut_line(facts, Shell::posix), "");
    EXPECT_EQ(cycle_line(facts, Shell::posix), "");
    EXPECT_FALSE(cut_raises(facts));
}

constexpr double PI = 3.14159265358979323846;

// A struck note, as a piano's: 2 s of a cycle of 200.45 samples at 44100
// (220 Hz) whose loud strike, reaching `strike`, dies away within a few
// hundredths of a second to a body at `body`.
WaveData struck_note(double strike, double body) {
    std::vector<std::int16_t> samples(88200);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const double seconds = static_cast<double>(k) / 44100;
        const double phase = 2 * PI * static_cast<double>(k) / 200.45;
        const double cycle = (std::sin(phase) + 0.4 * std::sin(2 * phase)) / 1.25;
        const double level = body + (strike - body) * std::exp(-seconds / 0.015);
        samples[k] = static_cast<std::int16_t>(std::lround(level * cycle));
    }
    return wave_of(samples);
}

TEST(UserWords, ALoudNoteWhoseCutIsQuiet) {
    // Its peak near -3.8 dBFS: not quiet. Wherever the reading cuts after
    // the strike, the sound is below half of full scale: the cut line raises
    // the cycle.
    const WaveData note = struck_note(21000, 12000);
    const WaveFacts facts = wave_facts(note, make_wavetable(note), 44100, "Piano A3.wav", {});
    ASSERT_NE(facts.reading.cycles, 0u);
    EXPECT_FALSE(quiet_peak(facts.peak)) << facts.peak;
    std::uint32_t cut_peak = 0;
    for (std::uint32_t k = facts.reading.start; k < facts.reading.start + facts.reading.period;
         ++k) {
        cut_peak = std::max<std::uint32_t>(
            cut_peak, static_cast<std::uint32_t>(std::abs(int{note.sample_store[k]})));
    }
    EXPECT_EQ(facts.cycle_peak, cut_peak);
    EXPECT_LT(facts.cycle_peak, QUIET_PEAK);
    EXPECT_TRUE(cut_raises(facts));
    EXPECT_EQ(cut_line(facts, Shell::posix),
              "sox --no-clobber -D \"Piano A3.wav\" -b 16 -c 1 -e signed-integer "
              "\"Piano A3-cut.wav\" trim " +
                  std::to_string(facts.reading.start) + "s " +
                  std::to_string(facts.reading.period) + "s gain -n -0.1");
    const std::string form = reading_json(facts);
    EXPECT_NE(form.find("\"quiet\":false,"), std::string::npos) << form;
    EXPECT_NE(form.find("\"cut_raises\":true,"), std::string::npos) << form;
    EXPECT_NE(form.find("\"pitch_words\":\"" + pitch_words(facts) + "\""), std::string::npos)
        << form;
}

TEST(UserWords, TheFormsStringsStandInXml) {
    // Quotes, a backslash and markup in a name: the form escapes them so
    // that it holds no character XML escapes, and stays JSON.
    const WaveData note = struck_note(30000, 30000);
    const std::string form =
        reading_json(note, make_wavetable(note), 44100, "say \"hi\" & <b>\\.wav", {});
    EXPECT_EQ(form.find_first_of("<>&"), std::string::npos) << form;
    EXPECT_NE(
        form.find("\"raise_line_posix\":\"sox --no-clobber -D 'say \\\"hi\\\" \\u0026 "
                  "\\u003cb\\u003e\\\\.wav' 'say \\\"hi\\\" \\u0026 \\u003cb\\u003e\\\\-full.wav' "
                  "gain -n -0.1\""),
        std::string::npos)
        << form;
    // A name that does not show stands in as input.wav.
    const std::string odd = reading_json(note, make_wavetable(note), 44100, "a\x01.wav", {});
    EXPECT_NE(odd.find("\"full_name\":\"input-full.wav\""), std::string::npos) << odd;
}

} // namespace
} // namespace fdswave
