#include "wave_chart.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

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
        std::uint32_t code = 0;
        const std::size_t length = utf8_character(text, i, code);
        if (length == 0 || (code < 0x20 && code != '\t') || code == 0x7F) {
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

// The picture's width when all its text fits, and the room of the text
// below the legend: prose wraps within it, and the picture widens for a word
// or a command line that is longer.
constexpr double LEAST_PICTURE_WIDTH = 720;
constexpr double RIGHT_MARGIN = 16;
constexpr double FONT_SIZE = 12;
constexpr double TITLE_FONT_SIZE = 14;
// Lines below the legend: the first this far below the plot, each next one
// this far below the one before, the image ending this far below the last.
constexpr double BELOW_FIRST = 64;
constexpr double LINE_STEP = 18;
constexpr double BELOW_END = 16;

// An upper bound of the width of `text` in ems, drawn in sans-serif or
// monospace. Sans-serif is widest in DejaVu Sans (Linux's default): @ % m w
// M W and # + < = > ~ are up to 1 em wide, other capitals and & up to 0.8,
// every other ASCII character up to 0.65. A monospace ASCII character is 0.6
// em in the common monospace fonts. A character beyond ASCII may come from
// another font: up to 1.2 em in either.
double text_ems(std::string_view text, bool monospace) {
    double ems = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t code = 0;
        const std::size_t length = std::max<std::size_t>(utf8_character(text, i, code), 1);
        i += length;
        if (code >= 0x80 || length > 1) {
            ems += 1.2;
        } else if (monospace) {
            ems += 0.61;
        } else if (std::string_view("@%mwMW#+<=>~").find(static_cast<char>(code)) !=
                   std::string_view::npos) {
            ems += 1.0;
        } else if ((code >= 'A' && code <= 'Z') || code == '&') {
            ems += 0.8;
        } else {
            ems += 0.65;
        }
    }
    return ems;
}

// `text` (sans-serif) in lines of at most `room` units at FONT_SIZE, broken at
// spaces; a word longer than the room stands alone on its line.
std::vector<std::string> wrapped(std::string_view text, double room) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, space - at);
        const std::string longer =
            line.empty() ? std::string(word) : line + " " + std::string(word);
        if (!line.empty() && text_ems(longer, false) * FONT_SIZE > room) {
            lines.push_back(line);
            line = std::string(word);
        } else {
            line = longer;
        }
        at = space + 1;
    }
    lines.push_back(line);
    return lines;
}

// One line of text below the legend, in its group (empty: none; "level",
// "cycles": the groups whose data- attributes carry the old form).
struct BelowLine {
    std::string group;
    std::string attributes;
    std::string text; // UTF-8, not yet escaped
    bool monospace = false;
};

// The lines below the legend: the steps the table uses and, for a quiet
// wave, its peak; for one cycle of a quiet wave, how to raise it; for many
// cycles, their count, the pitch and the line that cuts one out.
std::vector<BelowLine> below_lines(const WaveFacts& facts, Shell shell) {
    std::vector<BelowLine> lines;
    const double room = LEAST_PICTURE_WIDTH - LEFT - RIGHT_MARGIN;
    const auto prose = [&](const char* group, const char* attributes, const std::string& text) {
        for (const std::string& piece : wrapped(text, room)) {
            lines.push_back({group, attributes, piece, false});
        }
    };
    const bool quiet = quiet_peak(facts.peak);
    if (quiet) {
        prose("", " fill=\"#d62728\"",
              "The table uses only " + steps_words(facts) + ": the wave's peak is " +
                  std::to_string(facts.peak) + " of 32768.");
    } else {
        prose("", "", "The table uses " + steps_words(facts) + ".");
    }
    const CycleReading& reading = facts.reading;
    if (quiet && reading.cycles == 0) {
        prose("level", "", "This raises it to full scale, into a new file beside it:");
        lines.push_back({"level", " font-family=\"monospace\"", raise_line(facts, shell), true});
    }
    if (reading.cycles == 0) {
        return lines;
    }
    prose("cycles", " fill=\"#d62728\"",
          "This file holds about " + std::to_string(reading.cycles) +
              " cycles, not one: the table squeezes all of them into its 64 entries.");
    prose("cycles", "",
          "One cycle is about " + std::to_string(reading.period) + " samples long (" +
              pitch_words(facts) + "); this cuts one out" +
              (cut_raises(facts) ? ", raised to full scale (its peak is " +
                                       std::to_string(facts.cycle_peak) + " of 32768):"
                                 : ":"));
    lines.push_back({"cycles", " font-family=\"monospace\"", cut_line(facts, shell), true});
    return lines;
}

// The opening of a group of lines, whose data- attributes hold the old form
// of the reading that saved charts have: the line (data-recipe) and, for the
// cycles, their count, period and start.
std::string group_opening(const std::string& group, const WaveFacts& facts, Shell shell) {
    if (group == "level") {
        return "<g id=\"level\" data-recipe=\"" + xml_text(raise_line(facts, shell)) + "\">\n";
    }
    const CycleReading& reading = facts.reading;
    return "<g id=\"cycles\" data-cycles=\"" + std::to_string(reading.cycles) +
           "\" data-period=\"" + std::to_string(reading.period) + "\" data-start=\"" +
           std::to_string(reading.start) + "\" data-recipe=\"" + xml_text(cut_line(facts, shell)) +
           "\">\n";
}

// The text below the legend, from `top` down, in its groups.
std::string below_text(const std::vector<BelowLine>& lines, const WaveFacts& facts, Shell shell,
                       double top) {
    std::string below;
    std::string group;
    double line_y = top;
    for (const BelowLine& line : lines) {
        if (line.group != group) {
            below += group.empty() ? "" : "</g>\n";
            below += line.group.empty() ? "" : group_opening(line.group, facts, shell);
            group = line.group;
        }
        append_all(below, {"<text x=\"", number(LEFT), "\" y=\"", number(line_y), "\"",
                           line.attributes, ">", xml_text(line.text), "</text>\n"});
        line_y += LINE_STEP;
    }
    return below + (group.empty() ? "" : "</g>\n");
}

// The grid and its scales, sample values on the left and entries on the right,
// the plot's frame, the samples' line and the table's steps.
std::string plot_text(const std::string& points, const Wavetable& table) {
    std::string plot;
    for (const int entry : {0, 16, 32, 48, 63}) {
        const std::string y = number(entry_y(entry));
        const std::string text_y = number(entry_y(entry) + 4);
        append_all(plot, {"<line x1=\"", number(LEFT), "\" y1=\"", y, "\" x2=\"",
                          number(LEFT + WIDTH), "\" y2=\"", y, "\" stroke=\"#ddd\"/>\n"});
        append_all(plot, {"<text x=\"", number(LEFT + WIDTH + 6), "\" y=\"", text_y, "\">",
                          std::to_string(entry), "</text>\n"});
        append_all(plot,
                   {"<text x=\"", number(LEFT - 6), "\" y=\"", text_y, "\" text-anchor=\"end\">",
                    std::to_string((entry - 32) * 1024), "</text>\n"});
    }
    append_all(plot,
               {"<rect x=\"", number(LEFT), "\" y=\"", number(TOP), "\" width=\"", number(WIDTH),
                "\" height=\"", number(HEIGHT), "\" fill=\"none\" stroke=\"#888\"/>\n"});
    append_all(plot, {"<polyline fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"1.5\" points=\"",
                      points, "\"/>\n"});
    // Entry i holds for the i-th 64th of the cycle.
    append_all(plot, {"<path fill=\"none\" stroke=\"#d62728\" stroke-width=\"2\" d=\"M",
                      number(LEFT), ",", number(entry_y(table[0]))});
    for (std::size_t i = 0; i < table.size(); ++i) {
        append_all(plot, {" H", number(LEFT + WIDTH * static_cast<double>(i + 1) / WAVE_STEPS)});
        if (i + 1 < table.size()) {
            append_all(plot, {" V", number(entry_y(table[i + 1]))});
        }
    }
    return plot + "\"/>\n";
}

// The title, the scales' names and the legend.
std::string labels_text(const std::string& heading, const std::string& count) {
    std::string labels;
    append_all(labels, {"<text x=\"", number(LEFT), "\" y=\"20\" font-size=\"14\">",
                        xml_text(heading), "</text>\n"});
    append_all(labels, {"<text x=\"", number(LEFT - 6), "\" y=\"", number(TOP - 8),
                        "\" text-anchor=\"end\">sample</text>\n"});
    append_all(labels, {"<text x=\"", number(LEFT + WIDTH + 6), "\" y=\"", number(TOP - 8),
                        "\">entry</text>\n"});
    const std::string legend_y = number(TOP + HEIGHT + 30);
    const std::string legend_text_y = number(TOP + HEIGHT + 34);
    const std::string first = "the " + count + " input samples";
    // The second entry after the first, however long its count.
    const double second_x = std::max(240.0, 30 + text_ems(first, false) * FONT_SIZE + 16);
    append_all(labels,
               {"<line x1=\"", number(LEFT), "\" y1=\"", legend_y, "\" x2=\"", number(LEFT + 24),
                "\" y2=\"", legend_y, "\" stroke=\"#1f77b4\" stroke-width=\"1.5\"/>\n"});
    append_all(labels, {"<text x=\"", number(LEFT + 30), "\" y=\"", legend_text_y, "\">", first,
                        "</text>\n"});
    append_all(labels, {"<line x1=\"", number(LEFT + second_x), "\" y1=\"", legend_y, "\" x2=\"",
                        number(LEFT + second_x + 24), "\" y2=\"", legend_y,
                        "\" stroke=\"#d62728\" stroke-width=\"2\"/>\n"});
    append_all(labels, {"<text x=\"", number(LEFT + second_x + 30), "\" y=\"", legend_text_y,
                        "\">the 64 table entries (0 to 63)</text>\n"});
    return labels;
}

// The picture's width: the least, or wider where a line of text needs it.
double picture_width(const std::string& heading, const std::vector<BelowLine>& lines) {
    double widest = text_ems(heading, false) * TITLE_FONT_SIZE;
    for (const BelowLine& line : lines) {
        widest = std::max(widest, text_ems(line.text, line.monospace) * FONT_SIZE);
    }
    return std::max(LEAST_PICTURE_WIDTH, std::ceil(LEFT + widest + RIGHT_MARGIN));
}

} // namespace

std::string wave_chart_svg(const WaveData& wave, const Wavetable& table, std::string_view name,
                           std::uint32_t sample_rate, Shell shell, const NameTaken& taken) {
    const std::string count = std::to_string(wave.sample_count);
    std::uint32_t peak = 0;
    const std::string points = sample_points(wave, peak);
    const WaveFacts facts = wave_facts(wave, table, sample_rate, peak, name, taken);
    const std::vector<BelowLine> lines = below_lines(facts, shell);
    const std::string heading =
        std::string(name) + ": " + count + " samples in, 64 entries of 6 bits out";
    const std::string width = std::to_string(static_cast<int>(picture_width(heading, lines)));
    const std::string height = std::to_string(
        static_cast<int>(TOP + HEIGHT + BELOW_FIRST +
                         LINE_STEP * static_cast<double>(lines.size() - 1) + BELOW_END));
    std::string svg;
    append_all(svg, {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", width, "\" height=\"",
                     height, "\" viewBox=\"0 0 ", width, " ", height,
                     "\" font-family=\"sans-serif\" font-size=\"12\">\n"});
    // The form, for programs: the JSON holds no character that XML escapes.
    append_all(svg, {"<metadata id=\"fdswave-reading\">", reading_json(facts), "</metadata>\n"});
    append_all(svg, {"<title>", xml_text(name), ": ", count,
                     " samples and the 64 table entries made of them</title>\n"});
    append_all(svg, {"<rect width=\"", width, "\" height=\"", height, "\" fill=\"white\"/>\n"});
    svg += plot_text(points, table);
    svg += labels_text(heading, count);
    svg += below_text(lines, facts, shell, TOP + HEIGHT + BELOW_FIRST);
    svg += "</svg>\n";
    return svg;
}

} // namespace fdswave
