// The drop program's reading of the chart's form: the fields of form 1, every
// key the window shows needed, the strings' escapes undone, another form or a
// broken line refused.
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

// A tone of 220 Hz whose name needs the escapes: a quote in the POSIX line, a
// backslash, an & (\u0026 keeps the form plain text in XML) and a letter
// beyond the BMP (as a surrogate pair).
const std::string TONE =
    "{\"form\":1,\"samples\":44100,\"rate\":44100,\"cycles\":220,\"period\":200,"
    "\"period_exact\":200.450,\"start\":1102,\"hz\":220.00,\"note\":\"A3\",\"cents\":0,"
    "\"waver_cents\":0,\"table_low\":0,\"table_high\":63,\"steps_used\":64,\"peak\":32767,"
    "\"cycle_peak\":9000,\"quiet\":false,\"steps_words\":\"64 of the 64 steps (00 to 63)\","
    "\"pitch_words\":\"200.5 samples: 220.0 Hz, A3 +0 cents\",\"cut_raises\":true,"
    "\"cycle_name\":\"R\\u0026B \\ud83c\\udfb5-cycle.wav\","
    "\"cut_line_posix\":\"sox --no-clobber -D 'R\\u0026B \\\\ \\ud83c\\udfb5.wav' x\","
    "\"cut_line_cmd\":\"sox --no-clobber -D \\\"R\\u0026B \\ud83c\\udfb5.wav\\\" -b 16 -c 1 -e "
    "signed-integer \\\"R\\u0026B \\ud83c\\udfb5-cycle.wav\\\" trim 1102s 200s gain -n -0.1\","
    "\"full_name\":\"R\\u0026B \\ud83c\\udfb5-full.wav\","
    "\"raise_line_posix\":\"sox --no-clobber -D x y gain -n -0.1\","
    "\"raise_line_cmd\":\"sox --no-clobber -D \\\"R\\u0026B \\ud83c\\udfb5.wav\\\" \\\"R\\u0026B "
    "\\ud83c\\udfb5-full.wav\\\" gain -n -0.1\"}";

TEST(DropReading, ReadsTheWordsOfTheForm) {
    Reading reading;
    ASSERT_TRUE(reading_of(chart_with(TONE), reading));
    EXPECT_EQ(reading.cycles, 220u);
    EXPECT_EQ(reading.period, 200u);
    EXPECT_EQ(reading.peak, 32767u);
    EXPECT_FALSE(reading.quiet);
    EXPECT_TRUE(reading.cut_raises);
    EXPECT_EQ(reading.steps_words, "64 of the 64 steps (00 to 63)");
    EXPECT_EQ(reading.pitch_words, "200.5 samples: 220.0 Hz, A3 +0 cents");
    EXPECT_EQ(reading.cycle_name, "R&B \xF0\x9F\x8E\xB5-cycle.wav");
    EXPECT_EQ(reading.cut_line,
              "sox --no-clobber -D \"R&B \xF0\x9F\x8E\xB5.wav\" -b 16 -c 1 -e signed-integer "
              "\"R&B \xF0\x9F\x8E\xB5-cycle.wav\" trim 1102s 200s gain -n -0.1");
    EXPECT_EQ(reading.full_name, "R&B \xF0\x9F\x8E\xB5-full.wav");
    EXPECT_EQ(reading.raise_line, "sox --no-clobber -D \"R&B \xF0\x9F\x8E\xB5.wav\" \"R&B "
                                  "\xF0\x9F\x8E\xB5-full.wav\" gain -n -0.1");
    EXPECT_EQ(peak_percent(reading), 100);
}

// Each escape of JSON, and a backslash before a quote.
TEST(DropReading, UndoesEveryEscape) {
    const std::string json = "{\"form\":1,\"cycles\":0,\"period\":0,\"peak\":3277,\"quiet\":true,"
                             "\"cut_raises\":false,\"steps_words\":\"a\\\"b\\\\\\\"c\\/d\\b\\f\\n"
                             "\\r\\t\\u00e9\\u65E5\",\"pitch_words\":\"\",\"cycle_name\":\"\","
                             "\"cut_line_cmd\":\"\",\"full_name\":\"q-full.wav\","
                             "\"raise_line_cmd\":\"sox\"}";
    Reading reading;
    ASSERT_TRUE(reading_of(chart_with(json), reading));
    EXPECT_EQ(reading.steps_words, "a\"b\\\"c/d\b\f\n\r\t\xC3\xA9\xE6\x97\xA5");
    EXPECT_TRUE(reading.quiet);
    EXPECT_EQ(reading.cycles, 0u);
    EXPECT_EQ(peak_percent(reading), 10);
}

// A newer chart's keys: lists of numbers, kept aside; the line that makes one
// cycle of the whole note and the exact cut's name, read when both are there.
TEST(DropReading, ReadsANewerChartsKeys) {
    std::string json = TONE;
    json.insert(json.size() - 1, ",\"cut_name\":\"R-cut.wav\",\"cycle_line_cmd\":"
                                 "\"fdswave-chart --cycle x.wav \\\"R-cycle.wav\\\"\","
                                 "\"made_levels\":[63,0,-6.5],\"note_harmonics\":[]");
    Reading reading;
    ASSERT_TRUE(reading_of(chart_with(json), reading)) << json;
    EXPECT_EQ(reading.cycle_line, "fdswave-chart --cycle x.wav \"R-cycle.wav\"");
    EXPECT_EQ(reading.cut_name, "R-cut.wav");
    ASSERT_TRUE(reading_of(chart_with(TONE), reading));
    EXPECT_EQ(reading.cycle_line, "");
    EXPECT_EQ(reading.cut_name, "");
    for (const std::string& broken : {std::string("[63,]"), std::string("[63"), std::string("[,]"),
                                      std::string("[6 3]"), std::string("[\"a\"]")}) {
        std::string with_list = TONE;
        with_list.insert(with_list.size() - 1, ",\"made_levels\":" + broken);
        EXPECT_FALSE(reading_of(chart_with(with_list), reading)) << broken;
    }
    std::string half = TONE;
    half.insert(half.size() - 1, ",\"cut_name\":\"R-cut.wav\"");
    EXPECT_FALSE(reading_of(chart_with(half), reading));
}

// Another form, a missing key, a value of another kind or out of its range, a
// broken string or escape, many cycles without their cut, text that is not
// the form, or no form at all: no reading.
TEST(DropReading, RefusesWhatIsNotFormOne) {
    const auto with = [](const std::string& from, const std::string& to) {
        std::string json = TONE;
        json.replace(json.find(from), from.size(), to);
        return json;
    };
    for (const std::string& json :
         {with("\"form\":1", "\"form\":2"), with("\"peak\":32767", "\"peak\":40000"),
          with("\"quiet\":false,", ""), with("\"quiet\":false", "\"quiet\":0"),
          with("\"cycles\":220", "\"cycles\":\"220\""), with("\"period\":200,", "\"period\":2.5,"),
          with("\"cut_line_cmd\":\"sox", "\"cut_line_cmd\":sox"),
          with("\"cut_line_cmd\":\"sox --no-clobber -D \\\"R", "\"cut_line_cmd\":\"\",\"x\":\""),
          with("\\ud83c\\udfb5-full", "\\ud83c-full"),
          with("\\u0026B \\ud83c\\udfb5-cycle", "\\u00"),
          with("\\u0026B \\ud83c\\udfb5-cycle", "\\q"), std::string("{}"), with("}", ",}"),
          with("{", "[")}) {
        Reading reading;
        EXPECT_FALSE(reading_of(chart_with(json), reading)) << json;
    }
    Reading reading;
    EXPECT_FALSE(
        reading_of("<svg>\n<g id=\"cycles\" data-cycles=\"441\" data-period=\"100\">", reading));
    EXPECT_FALSE(reading_of("<metadata id=\"fdswave-reading\">" + TONE, reading));
}

} // namespace
} // namespace fdswave::drop
