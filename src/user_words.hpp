// The words that every front shows of a reading, made here once: the pitch,
// the quiet verdict, the steps the table uses, and the sox lines that cut one
// cycle and raise the level. The chart draws them, the reading's form carries
// them to the drop window and the page, and none of them words it again.
//
// Every line writes a new file under a name that was free when the line was
// made (NAME-cycle.wav, else NAME-cycle-2.wav, ...), and starts with sox's
// --no-clobber, so that a file of that name which appears before it runs is
// kept: sox then refuses, or at a terminal asks first.
#pragma once

#include "reading_form.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fdswave {

// The shell whose quoting a command line uses.
enum class Shell { posix, cmd };

// A wave whose loudest sample is below half of full scale is quiet: its table
// uses about half of the 64 steps or fewer, and raising it gives them all.
inline constexpr std::uint32_t QUIET_PEAK = 16384;
inline bool quiet_peak(std::uint32_t peak) {
    return peak < QUIET_PEAK;
}

// The length in bytes of the UTF-8 character at `at` in `text`, its code point
// in `code`; 0 when the bytes there are no well-formed UTF-8.
std::size_t utf8_character(std::string_view text, std::size_t at, std::uint32_t& code);

// Whether `name` can be shown as it is in a line of text: not empty, UTF-8,
// no control character. One that cannot stands in as input.wav.
bool name_shows(std::string_view name);

// `name` as one word of a command line typed into `shell`, for sox: as it
// stands when it holds only letters, digits and . _ - /; else for a POSIX
// shell in double quotes when it holds nothing that a POSIX shell or cmd reads
// inside them ($ ` \ ! % "), else in single quotes; for cmd in double quotes
// (a Windows name holds no "). A name that starts with - is given as ./NAME,
// so that sox does not take it for an option; one that does not show
// (name_shows) is given as input.wav.
std::string shell_word(std::string_view name, Shell shell);

// The first name of NAME-WHAT.wav, NAME-WHAT-2.wav, NAME-WHAT-3.wav, ... that
// `taken` does not say exists beside `file_name` (NAME is its name without
// the last extension). An empty `taken` takes none.
std::string free_name(std::string_view file_name, std::string_view what, const NameTaken& taken);

// The cycle below one sample and, at a known rate, as a pitch: "200.5
// samples: 220.0 Hz, A3 +0 cents", or "200.5 samples" without a rate; empty
// without a reading. Each number is the form's own (3 decimals of the
// period, 2 of the frequency) rounded half away from zero, so that every
// front says the same.
std::string pitch_words(const WaveFacts& facts);

// The steps of the table: "23 of the 64 steps (20 to 42)".
std::string steps_words(const WaveFacts& facts);

// Whether the cut line raises the cycle it cuts: the cycle's own peak is
// quiet, whatever the rest of the file does.
bool cut_raises(const WaveFacts& facts);

// The line that cuts one cycle out into facts.cycle_name, 16-bit mono, raised
// to full scale where cut_raises says; empty without a reading.
std::string cut_line(const WaveFacts& facts, Shell shell);

// The line that raises the whole wave to full scale into facts.full_name.
std::string raise_line(const WaveFacts& facts, Shell shell);

} // namespace fdswave
