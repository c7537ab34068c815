#include "wave_chart.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace fdswave {

namespace {

// Plot area in SVG user units.
constexpr double LEFT = 64;
constexpr double TOP = 46;
constexpr double WIDTH = 600;
constexpr double HEIGHT = 288;

// Up to this many samples each is a point of the line; a longer wave is drawn
// as the highest and the lowest sample of each of COLUMNS columns, which looks
// the same and keeps the image small.
constexpr std::uint32_t POINTS_KEPT = 1200;
constexpr std::uint32_t COLUMNS = 600;

// A sample value's height: -32768 at the bottom, 32768 at the top.
double sample_y(double value) {
    return TOP + (32768.0 - value) / 65536.0 * HEIGHT;
}

// An entry's height: the lower edge of the samples it stands for, so that
// both scales share one axis.
double entry_y(int entry) {
    return sample_y((entry - 32) * 1024.0);
}

// A coordinate with one decimal, rounded half away from zero. Written by hand
// rather than by printf, whose decimal point follows the locale.
std::string number(double value) {
    const long long tenths = std::llround(value * 10.0);
    const long long magnitude = tenths < 0 ? -tenths : tenths;
    return (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." +
           std::to_string(magnitude % 10);
}

// `text` as XML character data: the markup characters escaped, and every byte
// that is not part of well-formed UTF-8 or is a control character (which XML
// forbids) shown as U+FFFD.
std::string xml_text(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        }
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0u) == 0x80u;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
        constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= smallest[length] && (code < 0xD800 || code > 0xDFFF) &&
                code <= 0x10FFFF && code != 0xFFFE && code != 0xFFFF;
        if (!valid || (code < 0x20 && code != '\t') || code == 0x7F) {
            out += "\xEF\xBF\xBD";
            i += 1;
            continue;
        }
        switch (code) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

// Appends the pieces to `out` in order.
void append_all(std::string& out, std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces) {
        out += piece;
    }
}

// The line of the samples: every one, spread across the width, or for a long
// wave each column's highest and lowest; and the largest absolute value met,
// so that a long wave is walked once.
std::string sample_points(const WaveData& wave, std::uint32_t& peak) {
    std::string points;
    const std::uint32_t count = wave.sample_count;
    const auto point = [&points](double x, double value) {
        append_all(points, {points.empty() ? "" : " ", number(x), ",", number(sample_y(value))});
    };
    if (count <= POINTS_KEPT) {
        for (std::uint32_t k = 0; k < count; ++k) {
            point(LEFT + WIDTH * k / count, wave.sample_store[k]);
        }
        peak = peak_of(wave);
        return points;
    }
    int largest = 0;
    std::uint32_t k = 0;
    for (std::uint32_t column = 0; column < COLUMNS; ++column) {
        // The samples whose place on the width falls in this column.
        const auto end = static_cast<std::uint32_t>(std::uint64_t{count} * (column + 1) / COLUMNS);
        std::int16_t low = wave.sample_store[k];
        std::int16_t high = low;
        for (; k < end; ++k) {
            low = std::min(low, wave.sample_store[k]);
            high = std::max(high, wave.sample_store[k]);
        }
        const double x = LEFT + WIDTH * column / COLUMNS;
        point(x, high);
        point(x, low);
        largest = std::max({largest, int{high}, -int{low}});
    }
    peak = static_cast<std::uint32_t>(largest);
    return points;
}

// A name as one shell word of the recipe, for a POSIX shell and, where it
// can be, cmd too (the image is the same bytes everywhere): as it stands when
// it holds only letters, digits and . _ -; in double quotes when it holds
// nothing that either shell reads inside them ($ ` \ ! % "); else in POSIX
// single quotes. A name that starts with - is given as ./NAME, so that sox
// does not take it for an option. A name with a control character, or that is
// not UTF-8, is shown as input.wav: the image cannot show it.
std::string shell_word(std::string_view name) {
    std::string word =
        !name.empty() && name.front() == '-' ? "./" + std::string(name) : std::string(name);
    const auto any_of = [&word](auto&& test) {
        return std::any_of(word.begin(), word.end(), test);
    };
    // xml_text shows a control character or a byte that is not UTF-8 as U+FFFD.
    if (word.empty() || xml_text(word).find("\xEF\xBF\xBD") != std::string::npos) {
        return "input.wav";
    }
    if (!any_of([](char c) {
            return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '_' || c == '-' || c == '/');
        })) {
        return word;
    }
    if (!any_of([](char c) {
            return std::string_view("$`\\!%\"").find(c) != std::string_view::npos;
        })) {
        return "\"" + word + "\"";
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The name of the one cycle cut from `name`, beside it: NAME.wav gives
// NAME-cycle.wav, never the name of the file read.
std::string cycle_name(std::string_view name) {
    const std::size_t dot = name.find_last_of('.');
    const std::string_view stem =
        dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
    return std::string(stem) + "-cycle.wav";
}

// The cycle below one sample and, at a known rate, as a pitch: "200.5
// samples: 220.0 Hz, A3 +0 cents".
std::string pitch_words(const CycleReading& reading, const Pitch& pitch) {
    std::string words = fixed_decimals(reading.period_exact, 1) + " samples";
    if (pitch.hz > 0) {
        words += ": " + fixed_decimals(pitch.hz, 1) + " Hz, " + pitch.note + " " +
                 (pitch.cents < 0 ? "" : "+") + std::to_string(pitch.cents) + " cents";
    }
    return words;
}

} // namespace

std::string wave_chart_svg(const WaveData& wave, const Wavetable& table, std::string_view name,
                           std::uint32_t sample_rate) {
    const std::string title = xml_text(name);
    const std::string count = std::to_string(wave.sample_count);
    std::uint32_t peak = 0;
    const std::string points = sample_points(wave, peak);
    const WaveFacts facts = wave_facts(wave, table, sample_rate, peak);
    const CycleReading& reading = facts.reading;
    // A file of many cycles gets three more lines below the legend.
    const std::string height = reading.cycles != 0 ? "450" : "390";
    std::string svg;
    append_all(svg, {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"", height,
                     "\" viewBox=\"0 0 720 ", height,
                     "\" font-family=\"sans-serif\" font-size=\"12\">\n"});
    // The form, for programs: the JSON holds no character that XML escapes.
    append_all(svg, {"<metadata id=\"fdswave-reading\">", reading_json(facts), "</metadata>\n"});
    append_all(svg, {"<title>", title, ": ", count,
                     " samples and the 64 table entries made of them</title>\n"});
    append_all(svg, {"<rect width=\"720\" height=\"", height, "\" fill=\"white\"/>\n"});
    // Grid and scales: sample values on the left, entries on the right.
    for (const int entry : {0, 16, 32, 48, 63}) {
        const std::string y = number(entry_y(entry));
        const std::string text_y = number(entry_y(entry) + 4);
        append_all(svg, {"<line x1=\"", number(LEFT), "\" y1=\"", y, "\" x2=\"",
                         number(LEFT + WIDTH), "\" y2=\"", y, "\" stroke=\"#ddd\"/>\n"});
        append_all(svg, {"<text x=\"", number(LEFT + WIDTH + 6), "\" y=\"", text_y, "\">",
                         std::to_string(entry), "</text>\n"});
        append_all(svg,
                   {"<text x=\"", number(LEFT - 6), "\" y=\"", text_y, "\" text-anchor=\"end\">",
                    std::to_string((entry - 32) * 1024), "</text>\n"});
    }
    append_all(svg,
               {"<rect x=\"", number(LEFT), "\" y=\"", number(TOP), "\" width=\"", number(WIDTH),
                "\" height=\"", number(HEIGHT), "\" fill=\"none\" stroke=\"#888\"/>\n"});
    // The input.
    append_all(svg, {"<polyline fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"1.5\" points=\"",
                     points, "\"/>\n"});
    // The table: entry i holds for the i-th 64th of the cycle.
    append_all(svg, {"<path fill=\"none\" stroke=\"#d62728\" stroke-width=\"2\" d=\"M",
                     number(LEFT), ",", number(entry_y(table[0]))});
    for (std::size_t i = 0; i < table.size(); ++i) {
        append_all(svg, {" H", number(LEFT + WIDTH * static_cast<double>(i + 1) / WAVE_STEPS)});
        if (i + 1 < table.size()) {
            append_all(svg, {" V", number(entry_y(table[i + 1]))});
        }
    }
    svg += "\"/>\n";
    // Labels and legend.
    append_all(svg, {"<text x=\"", number(LEFT), "\" y=\"20\" font-size=\"14\">", title, ": ",
                     count, " samples in, 64 entries of 6 bits out</text>\n"});
    append_all(svg, {"<text x=\"", number(LEFT - 6), "\" y=\"", number(TOP - 8),
                     "\" text-anchor=\"end\">sample</text>\n"});
    append_all(svg, {"<text x=\"", number(LEFT + WIDTH + 6), "\" y=\"", number(TOP - 8),
                     "\">entry</text>\n"});
    const std::string legend_y = number(TOP + HEIGHT + 30);
    const std::string legend_text_y = number(TOP + HEIGHT + 34);
    append_all(svg,
               {"<line x1=\"", number(LEFT), "\" y1=\"", legend_y, "\" x2=\"", number(LEFT + 24),
                "\" y2=\"", legend_y, "\" stroke=\"#1f77b4\" stroke-width=\"1.5\"/>\n"});
    append_all(svg, {"<text x=\"", number(LEFT + 30), "\" y=\"", legend_text_y, "\">the ", count,
                     " input samples</text>\n"});
    append_all(svg, {"<line x1=\"", number(LEFT + 240), "\" y1=\"", legend_y, "\" x2=\"",
                     number(LEFT + 264), "\" y2=\"", legend_y,
                     "\" stroke=\"#d62728\" stroke-width=\"2\"/>\n"});
    append_all(svg, {"<text x=\"", number(LEFT + 270), "\" y=\"", legend_text_y,
                     "\">the 64 table entries (0 to 63)</text>\n"});
    if (reading.cycles != 0) {
        // The reading, for a person and, in its data- attributes, for the page.
        const std::string cycles = std::to_string(reading.cycles);
        const std::string period = std::to_string(reading.period);
        // The cut writes a new file beside the one it reads; where the name
        // cannot be shown, both stand in as input.wav and input-cycle.wav.
        const std::string input = shell_word(name);
        const std::string output =
            shell_word(input == "input.wav" ? "input-cycle.wav" : cycle_name(name));
        const std::string recipe =
            xml_text("sox -D " + input + " -b 16 -c 1 -e signed-integer " + output + " trim " +
                     std::to_string(reading.start) + "s " + period + "s");
        append_all(svg, {"<g id=\"cycles\" data-cycles=\"", cycles, "\" data-period=\"", period,
                         "\" data-start=\"", std::to_string(reading.start), "\" data-recipe=\"",
                         recipe, "\">\n"});
        append_all(
            svg,
            {"<text x=\"", number(LEFT), "\" y=\"", number(TOP + HEIGHT + 64),
             "\" fill=\"#d62728\">This file holds about ", cycles,
             " cycles, not one: the table squeezes all of them into its 64 entries.</text>\n"});
        append_all(svg, {"<text x=\"", number(LEFT), "\" y=\"", number(TOP + HEIGHT + 82),
                         "\">One cycle is about ", period, " samples long (",
                         pitch_words(reading, facts.pitch), "); this cuts one out:</text>\n"});
        append_all(svg, {"<text x=\"", number(LEFT), "\" y=\"", number(TOP + HEIGHT + 100),
                         "\" font-family=\"monospace\">", recipe, "</text>\n"});
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace fdswave
