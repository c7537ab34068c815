// The chart command's other form, which makes one cycle of a note into a new
// file:
//
//   fdswave-chart --cycle NOTE.wav CYCLE.wav
//
// CYCLE.wav gets the 64 samples of the cycle maker (cycle_maker.hpp), 16-bit
// mono, at 64 times the note's frequency, so that it plays at the note's
// pitch when looped and the converter takes its samples one for one. A file
// of that name already there is never replaced: the command refuses, as it
// refuses a note that holds no repeating cycle (a file that already is one
// cycle is the wave as it stands, and nothing is remade of it).
#pragma once

#include "platform.hpp"

namespace fdswave {

// The word that asks for a cycle.
inline constexpr const char* CYCLE_OPTION = "--cycle";

// Makes the cycle as the command line asks (its first word is CYCLE_OPTION):
// the status, 0 when the file is made; otherwise one line on standard error
// (or the converter's report of a file it refuses) and 1.
int cycle_command(const platform::CommandLine& command_line);

} // namespace fdswave
