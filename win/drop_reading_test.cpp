// The drop program's reading of the chart's form: the fields of form 1, every
// key needed, another form or a broken line refused; the pitch in the
// window's words, rounded as the chart rounds.
#include "drop_reading.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fdswave::drop {
namespace {

// A chart as fdswave-chart writes it, with `json` as its form.
std::string chart_with(const std::string& json) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\">\n"
           "<metadata id=\"fdswave-reading\">" +
           json + "</metadata>\n<title>x</title>\n</svg>\n";
}

const std::string TONE =
    "{\"form\":1,\"samples\":44100,\"rate\":44100,\"cycles\":220,\"period\":200,"
    "\"period_exact\":200.455,\"start\":1102,\"hz\":220.00,\"note\":\"A3\",\"cents\":0,"
    "\"waver_cents\":0,\"table_low\":0,\"table_high\":63,\"steps_used\":64,\"peak\":32767}";

TEST(DropReading, ReadsEveryFieldOfTheForm) {
    Reading reading;
    ASSERT_TRUE(reading_of(chart_with(TONE), reading));
    EXPECT_EQ(reading.rate, 44100u);
    EXPECT_EQ(reading.cycles, 220u);
    EXPECT_EQ(reading.period, 200u);
    EXPECT_EQ(reading.start, 1102u);
    EXPECT_EQ(reading.period_exact, "200.455");
    EXPECT_EQ(reading.hz, "220.00");
    EXPECT_EQ(reading.note, "A3");
    EXPECT_EQ(reading.cents, 0);
    EXPECT_EQ(reading.table_low, 0);
    EXPECT_EQ(reading.table_high, 63);
    EXPECT_EQ(reading.steps_used, 64);
    EXPECT_EQ(reading.peak, 32767u);
    EXPECT_EQ(pitch_words(reading), "200.5 samples: 220.0 Hz, A3 +0 cents");
    EXPECT_FALSE(quiet(reading));
    EXPECT_EQ(peak_percent(reading), 100);
}

// Another form, a missing key, a number out of its range, text that is not
// the form, or no form at all: no reading.
TEST(DropReading, RefusesWhatIsNotFormOne) {
    const auto with = [](const std::string& from, const std::string& to) {
        std::string json = TONE;
        json.replace(json.find(from), from.size(), to);
        return json;
    };
    for (const std::string& json :
         {with("\"form\":1", "\"form\":2"), with("\"peak\":32767", "\"peak\":40000"),
          with("\"cents\":0,", ""), with("\"note\":\"A3\"", "\"note\":A3"),
          with("\"table_high\":63", "\"table_high\":6.3"), std::string("{}"), with("}", ",}"),
          with("{", "[")}) {
        Reading reading;
        EXPECT_FALSE(reading_of(chart_with(json), reading)) << json;
    }
    Reading reading;
    EXPECT_FALSE(
        reading_of("<svg>\n<g id=\"cycles\" data-cycles=\"441\" data-period=\"100\">", reading));
    EXPECT_FALSE(reading_of("<metadata id=\"fdswave-reading\">" + TONE, reading));
}

// One decimal, half away from zero; negative cents with their sign; no pitch
// without a rate; a quiet wave (below half of full scale).
TEST(DropReading, WordsOfThePitchAndTheLevel) {
    Reading reading;
    reading.period_exact = "100.050";
    reading.hz = "440.95";
    reading.note = "A4";
    reading.cents = 4;
    EXPECT_EQ(pitch_words(reading), "100.1 samples: 441.0 Hz, A4 +4 cents");
    reading.hz = "261.60";
    reading.note = "C4";
    reading.cents = -1;
    EXPECT_EQ(pitch_words(reading), "100.1 samples: 261.6 Hz, C4 -1 cents");
    reading.hz = "0.00";
    reading.note = "";
    EXPECT_EQ(pitch_words(reading), "100.1 samples");
    reading.peak = 16383;
    EXPECT_TRUE(quiet(reading));
    reading.peak = 16384;
    EXPECT_FALSE(quiet(reading));
    reading.peak = 3277;
    EXPECT_EQ(peak_percent(reading), 10);
}

} // namespace
} // namespace fdswave::drop
