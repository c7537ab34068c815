// The chart of a wave: its samples as a line and the 64 table entries made of
// them as steps, on one pair of axes, as an SVG image. The text depends on
// nothing but its inputs: the same bytes on every platform and in any locale.
// A file of many cycles gets the cycle reading below the legend; every image
// holds the reading's form (reading_form.hpp) right after its opening element.
#pragma once

#include "reading_form.hpp"
#include "wave_input.hpp"
#include "wavetable.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace fdswave {

// The shell whose quoting the chart's command lines use.
enum class Shell { posix, cmd };

// `name` as one word of a command line typed into `shell`, for sox: as it
// stands when it holds only letters, digits and . _ - /; else for a POSIX
// shell in double quotes when it holds nothing that a POSIX shell or cmd reads
// inside them ($ ` \ ! % "), else in single quotes; for cmd in double quotes
// (a Windows name holds no "). A name that starts with - is given as ./NAME,
// so that sox does not take it for an option; one with a control character,
// or that is not UTF-8, is shown as input.wav: the image cannot show it.
std::string shell_word(std::string_view name, Shell shell);

// The SVG image of `wave` and its `table`; `name` (the file's name, UTF-8)
// titles it; `sample_rate` (0: unknown) turns the cycle into a pitch; the
// command lines are written for `shell`.
std::string wave_chart_svg(const WaveData& wave, const Wavetable& table, std::string_view name,
                           std::uint32_t sample_rate, Shell shell = Shell::posix);

} // namespace fdswave
