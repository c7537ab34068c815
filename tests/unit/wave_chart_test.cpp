// The chart shows the reading's words as the library makes them, and names
// the new file that its `taken` leaves free.
#include "wave_chart.hpp"

#include "wave_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
        const std::string line = cut_line(facts, shell);
        EXPECT_EQ(text_after(svg, "font-family=\"monospace\">"), line);
        EXPECT_NE(line.find("\"my tone-cycle-2.wav\" trim "), std::string::npos) << line;
        EXPECT_NE(svg.find(">The table uses only " + steps_words(facts) + ":"), std::string::npos);
        EXPECT_NE(svg.find("(" + pitch_words(facts) + ")"), std::string::npos) << svg;
    }
}

} // namespace
} // namespace fdswave
