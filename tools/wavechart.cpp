// Draws one example as an SVG chart: the input cycle (every sample, as a line)
// and the 64 table entries that fdswave printed for it (as steps on the 0 to
// 63 scale), on one pair of axes, so that a reader sees what 64 steps and
// 6 bits do to a wave.
//
//   wavechart EXAMPLE.wav EXAMPLE.txt > EXAMPLE.svg
#include "check.hpp"
#include "platform.hpp"
#include "wave_input.hpp"

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Plot area in SVG user units.
constexpr double LEFT = 64;
constexpr double TOP = 46;
constexpr double WIDTH = 600;
constexpr double HEIGHT = 288;

// A sample value's height: -32768 at the bottom, 32768 at the top.
double sample_y(double value) {
    return TOP + (32768.0 - value) / 65536.0 * HEIGHT;
}

// An entry's height: the lower edge of the samples it stands for, so that
// both scales share one axis.
double entry_y(int entry) {
    return sample_y((entry - 32) * 1024.0);
}

std::string number(double value) {
    char text[32];
    (void)std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The 64 entries of an "@FM00 = { ... }" definition.
std::vector<int> read_entries(const char* path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<int> entries;
    const auto open = text.find('{');
    if (open == std::string::npos) {
        return entries;
    }
    std::istringstream values(text.substr(open + 1));
    int entry = 0;
    while (values >> entry) {
        entries.push_back(entry);
    }
    return entries;
}

// Appends the pieces to `out` in order.
void append_all(std::string& out, std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces) {
        out += piece;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        (void)std::fprintf(stderr, "usage: wavechart EXAMPLE.wav EXAMPLE.txt > EXAMPLE.svg\n");
        return 2;
    }
    std::FILE* stream = fdswave::platform::open_input({argv[1]});
    if (stream == nullptr) {
        (void)std::fprintf(stderr, "wavechart: cannot open %s\n", argv[1]);
        return 1;
    }
    fdswave::file_label = fdswave::base_name(argv[1]);
    const fdswave::WaveData wave = fdswave::read_wave(stream); // reports and exits when invalid
    const std::vector<int> entries = read_entries(argv[2]);
    if (entries.size() != 64) {
        (void)std::fprintf(stderr, "wavechart: %s holds no definition of 64 entries\n", argv[2]);
        return 1;
    }
    const std::string& name = fdswave::file_label;

    std::string svg;
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"390\" "
           "viewBox=\"0 0 720 390\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<title>" + name + ": " + std::to_string(wave.sample_count) +
           " samples and the 64 table entries made of them</title>\n";
    svg += "<rect width=\"720\" height=\"390\" fill=\"white\"/>\n";
    // Grid and scales: sample values on the left, entries on the right.
    for (const int entry : {0, 16, 32, 48, 63}) {
        const std::string y = number(entry_y(entry));
        append_all(svg, {"<line x1=\"", number(LEFT), "\" y1=\"", y, "\" x2=\"",
                         number(LEFT + WIDTH), "\" y2=\"", y, "\" stroke=\"#ddd\"/>\n"});
        append_all(svg, {"<text x=\"", number(LEFT + WIDTH + 6), "\" y=\"",
                         number(entry_y(entry) + 4), "\">", std::to_string(entry), "</text>\n"});
        append_all(svg,
                   {"<text x=\"", number(LEFT - 6), "\" y=\"", number(entry_y(entry) + 4),
                    "\" text-anchor=\"end\">", std::to_string((entry - 32) * 1024), "</text>\n"});
    }
    svg += "<rect x=\"" + number(LEFT) + "\" y=\"" + number(TOP) + "\" width=\"" + number(WIDTH) +
           "\" height=\"" + number(HEIGHT) + "\" fill=\"none\" stroke=\"#888\"/>\n";
    // The input: every sample, spread across the width.
    svg += "<polyline fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"1.5\" points=\"";
    for (std::uint32_t k = 0; k < wave.sample_count; ++k) {
        const double x = LEFT + WIDTH * k / wave.sample_count;
        svg += (k == 0 ? "" : " ") + number(x) + "," + number(sample_y(wave.sample_store[k]));
    }
    svg += "\"/>\n";
    // The table: entry i holds for the i-th 64th of the cycle.
    svg += "<path fill=\"none\" stroke=\"#d62728\" stroke-width=\"2\" d=\"M" + number(LEFT) + "," +
           number(entry_y(entries[0]));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        svg += " H" + number(LEFT + WIDTH * static_cast<double>(i + 1) / 64.0);
        if (i + 1 < entries.size()) {
            svg += " V" + number(entry_y(entries[i + 1]));
        }
    }
    svg += "\"/>\n";
    // Labels and legend.
    svg += "<text x=\"" + number(LEFT) + "\" y=\"20\" font-size=\"14\">" + name +
           ": one cycle in, 64 entries of 6 bits out</text>\n";
    svg += "<text x=\"" + number(LEFT - 6) + "\" y=\"" + number(TOP - 8) +
           "\" text-anchor=\"end\">sample</text>\n";
    svg +=
        "<text x=\"" + number(LEFT + WIDTH + 6) + "\" y=\"" + number(TOP - 8) + "\">entry</text>\n";
    const std::string legend_y = number(TOP + HEIGHT + 30);
    svg += "<line x1=\"" + number(LEFT) + "\" y1=\"" + legend_y + "\" x2=\"" + number(LEFT + 24) +
           "\" y2=\"" + legend_y + "\" stroke=\"#1f77b4\" stroke-width=\"1.5\"/>\n";
    svg += "<text x=\"" + number(LEFT + 30) + "\" y=\"" + number(TOP + HEIGHT + 34) + "\">the " +
           std::to_string(wave.sample_count) + " input samples</text>\n";
    svg += "<line x1=\"" + number(LEFT + 240) + "\" y1=\"" + legend_y + "\" x2=\"" +
           number(LEFT + 264) + "\" y2=\"" + legend_y +
           "\" stroke=\"#d62728\" stroke-width=\"2\"/>\n";
    svg += "<text x=\"" + number(LEFT + 270) + "\" y=\"" + number(TOP + HEIGHT + 34) +
           "\">the 64 table entries (0 to 63)</text>\n";
    svg += "</svg>\n";
    return std::fwrite(svg.data(), 1, svg.size(), stdout) == svg.size() && std::fflush(stdout) == 0
               ? 0
               : 1;
}
