// The chart's command lines: a file's name as one word for a POSIX shell and
// for Windows' cmd; and the bars of the harmonics of a note.
#include "wave_chart.hpp"

#include "wave_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace fdswave {
namespace {

TEST(WaveChart, NamesAsShellWords) {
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

// A note of two harmonics, the second 20 dB below the first: 31 pairs of
// bars, the first harmonic's the full 120 units (0 dB), the second's two
// thirds of them (-20 of the 60 dB shown), the note's and the made cycle's
// alike; a file of one cycle gets none.
TEST(WaveChart, DrawsTheHarmonicsOfTheNoteBesideTheMadeCycles) {
    std::vector<std::int16_t> samples(44100);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const double phase = 2 * 3.14159265358979323846 * static_cast<double>(k) / 150.3;
        samples[k] = static_cast<std::int16_t>(
            std::lround(12000 * (std::sin(phase) + 0.1 * std::sin(2 * phase))));
    }
    const WaveData note = test::wave_of(samples);
    const std::string svg = wave_chart_svg(note, make_wavetable(note), "note.wav", 44100);
    const std::size_t from = svg.find("<g id=\"harmonics\">");
    ASSERT_NE(from, std::string::npos);
    const std::string group = svg.substr(from, svg.find("</g>", from) - from);
    const std::regex bar("<rect [^>]* height=\"([0-9.]+)\" fill=\"(#888|#d62728)\"/>");
    std::vector<double> heights;
    for (auto it = std::sregex_iterator(group.begin(), group.end(), bar);
         it != std::sregex_iterator(); ++it) {
        heights.push_back(std::stod((*it)[1]));
    }
    ASSERT_EQ(heights.size(), 62u);
    EXPECT_EQ(heights[0], 120); // the note's first harmonic
    EXPECT_EQ(heights[1], 120); // the made cycle's
    EXPECT_NEAR(heights[2], 80, 0.25);
    EXPECT_NEAR(heights[3], 80, 1.5);
    for (std::size_t i = 4; i < heights.size(); ++i) {
        EXPECT_LT(heights[i], 40) << "bar " << i; // below -40 dB
    }
    std::vector<std::int16_t> one(samples.begin(), samples.begin() + 150);
    const WaveData cycle = test::wave_of(one);
    EXPECT_EQ(
        wave_chart_svg(cycle, make_wavetable(cycle), "one.wav", 44100).find("<g id=\"harmonics\">"),
        std::string::npos);
}

} // namespace
} // namespace fdswave
