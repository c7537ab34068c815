// The chart shows the reading's words as the library makes them, and names
// the new file that its `taken` leaves free; and it draws the bars of the
// harmonics of a note.
#include "wave_chart.hpp"

#include "wave_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace fdswave {
namespace {

using test::wave_of;

constexpr double PI = 3.14159265358979323846;

// One second of a quiet sine of 200.45 samples (220 Hz at 44100).
WaveData quiet_tone() {
    std::vector<std::int16_t> samples(44100);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        samples[k] = static_cast<std::int16_t>(
            std::lround(4000 * std::sin(2 * PI * static_cast<double>(k) / 200.45)));
    }
    return wave_of(samples);
}

// The text that follows `opening` (the end of a <text> element's start tag)
// up to the element's end, markup escapes undone.
std::string text_after(const std::string& svg, const std::string& opening) {
    const std::size_t open = svg.find(opening);
    if (open == std::string::npos) {
        return "";
    }
    const std::size_t at = open + opening.size();
    std::string text = svg.substr(at, svg.find("</text>", at) - at);
    for (const auto& [escaped, plain] : {std::pair<std::string, std::string>{"&quot;", "\""},
                                         {"&lt;", "<"},
                                         {"&gt;", ">"},
                                         {"&amp;", "&"}}) {
        for (std::size_t found = text.find(escaped); found != std::string::npos;
             found = text.find(escaped, found + plain.size())) {
            text.replace(found, escaped.size(), plain);
        }
    }
    return text;
}

TEST(WaveChart, ShowsTheLibrarysWords) {
    const WaveData wave = quiet_tone();
    const Wavetable table = make_wavetable(wave);
    const NameTaken taken = [](const std::string& name) { return name == "my tone-cycle.wav"; };
    for (const Shell shell : {Shell::posix, Shell::cmd}) {
        const std::string svg = wave_chart_svg(wave, table, "my tone.wav", 44100, shell, taken);
        const WaveFacts facts = wave_facts(wave, table, 44100, "my tone.wav", taken);
        ASSERT_NE(facts.reading.cycles, 0u);
        EXPECT_EQ(facts.cycle_name, "my tone-cycle-2.wav");
        EXPECT_NE(
            svg.find("<metadata id=\"fdswave-reading\">" + reading_json(facts) + "</metadata>"),
            std::string::npos);
        // The first line makes the cycle into the free name; the exact cut
        // has a name of its own.
        const std::string line = cycle_line(facts, shell);
        EXPECT_EQ(text_after(svg, "font-family=\"monospace\">"), line);
        EXPECT_NE(line.find(" \"my tone-cycle-2.wav\""), std::string::npos) << line;
        std::string cut = cut_line(facts, shell);
        for (std::size_t at = cut.find('"'); at != std::string::npos; at = cut.find('"', at)) {
            cut.replace(at, 1, "&quot;");
        }
        EXPECT_NE(svg.find(">" + cut + "</text>"), std::string::npos) << svg;
        EXPECT_NE(svg.find(">The table uses only " + steps_words(facts) + ":"), std::string::npos);
        EXPECT_NE(svg.find("(" + pitch_words(facts) + ")"), std::string::npos) << svg;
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
