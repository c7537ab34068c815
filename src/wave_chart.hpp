// The chart of a wave: its samples as a line and the 64 table entries made of
// them as steps, on one pair of axes, as an SVG image. The text depends on
// nothing but its inputs: the same bytes on every platform and in any locale.
// A file of many cycles gets the cycle reading below the legend; every image
// holds the reading's form (reading_form.hpp) right after its opening element.
#pragma once

#include "reading_form.hpp"
#include "user_words.hpp"
#include "wave_input.hpp"
#include "wavetable.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace fdswave {

// The SVG image of `wave` and its `table`; `name` (the file's name, UTF-8)
// titles it; `sample_rate` (0: unknown) turns the cycle into a pitch; the
// command lines are written for `shell` and name new files that `taken` does
// not say exist. Prose wraps within 720 units; the picture widens for a
// longer command line or title, so that no text is clipped.
std::string wave_chart_svg(const WaveData& wave, const Wavetable& table, std::string_view name,
                           std::uint32_t sample_rate, Shell shell = Shell::posix,
                           const NameTaken& taken = {});

} // namespace fdswave
