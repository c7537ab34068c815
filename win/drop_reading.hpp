// The chart command's reading of a converted file, as the drop window tells
// it: read from the one part of the chart that is for programs, its element
// <metadata id="fdswave-reading"> (one line of JSON, MANUAL.md's chart
// section), and nothing else of its output. The words and lines are the
// library's, made once for every front; the window only places them in its
// sentences.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fdswave::drop {

struct Reading {
    std::uint32_t cycles = 0; // 0: no reading (one cycle, noise, silence)
    std::uint32_t period = 0; // samples
    std::uint32_t peak = 0;   // the largest absolute sample value, 0..32768
    bool quiet = false;       // the library's verdict, from the peak
    bool cut_raises = false;  // the cut line raises its cycle to full scale
    std::string steps_words;  // "23 of the 64 steps (20 to 42)"
    std::string pitch_words;  // "200.5 samples: 220.0 Hz, A3 +0 cents"; empty without cycles
    std::string cycle_name;   // the free name that the cut writes; empty without cycles
    std::string cut_line;     // the cut, for the cmd prompt; empty without cycles
    std::string full_name;    // the free name that the raise writes
    std::string raise_line;   // the raise, for the cmd prompt
    // Of a chart that makes one cycle of the whole note itself (fdswave-chart
    // --cycle), its line into cycle_name, and the exact cut's own free name
    // then (the cut line writes it); both empty from an older chart.
    std::string cycle_line;
    std::string cut_name;
};

// The reading of the chart `svg`; false when it holds none of form 1 with
// every key the window shows.
bool reading_of(std::string_view svg, Reading& reading);

// The loudest sample as a whole percentage of full scale.
int peak_percent(const Reading& reading);

} // namespace fdswave::drop
