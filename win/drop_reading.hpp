// The chart command's reading of a converted file, as the drop window tells
// it: read from the one part of the chart that is for programs, its element
// <metadata id="fdswave-reading"> (one line of JSON, MANUAL.md's chart
// section), and nothing else of its output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fdswave::drop {

struct Reading {
    std::uint32_t rate = 0;
    std::uint32_t cycles = 0; // 0: no reading (one cycle, noise, silence)
    std::uint32_t period = 0;
    std::uint32_t start = 0;
    std::string period_exact; // as the form writes it, 3 decimals
    std::string hz;           // 2 decimals; "0.00" without a pitch
    std::string note;         // empty without a pitch
    int cents = 0;
    int table_low = 0;
    int table_high = 0;
    int steps_used = 0;
    std::uint32_t peak = 0; // the largest absolute sample value, 0..32768
};

// The reading of the chart `svg`; false when it holds none of form 1 with
// every key.
bool reading_of(std::string_view svg, Reading& reading);

// The cycle below one sample, as a frequency and as the nearest note:
// "200.5 samples: 220.0 Hz, A3 +0 cents" ("200.5 samples" without a rate).
std::string pitch_words(const Reading& reading);

// True when the wave's loudest sample is below half of full scale: its table
// could use twice the steps or more.
bool quiet(const Reading& reading);

// The loudest sample as a whole percentage of full scale.
int peak_percent(const Reading& reading);

} // namespace fdswave::drop
