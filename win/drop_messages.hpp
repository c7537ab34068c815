// The messages of the drop window that explain: the system's reason for an
// error, a report's meaning and fix from the table of reports, and how to go
// on when a folder cannot be written, the converter cannot be started or it
// refused or failed.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <string_view>

namespace fdswave::drop {

// "the system's reason (error N)" for `error`.
std::string reason(DWORD error);

// What a report means and how to fix it, from the table of reports; false for
// a checkpoint it lacks.
bool report_help(std::string_view checkpoint, std::string& meaning, std::string& fix);

// A fix of the table of reports for the file `name` in `folder` (a \\?\ path
// with its last "\"): its stand-ins input.wav, input-cycle.wav and
// input-full.wav as the file's own name and new names beside it that are not
// taken, each quoted for the cmd prompt.
std::string fix_for(std::string_view fix, const std::wstring& folder, const std::wstring& name);

// The note that a name with % needs before it is typed at the cmd prompt;
// empty for another name.
std::string percent_note(const std::wstring& name);

// How to go on when no file can be written in a dropped file's folder, for the
// system's `error`.
std::string unwritable_fix(DWORD error);

// How to go on when fdswave.exe could not be started, for the system's `error`.
std::string not_started_fix(DWORD error);

// Says why the file `shown` (of the name `name` in `folder`) was not converted, from what
// the converter did: its report with the meaning and fix, or how it ended
// (its exit `status`, standard `output` and the `errors` it said); `kept`
// ends the first sentence ("; "NAME.mml" stays as it was").
void say_not_converted(const std::string& shown, const std::wstring& folder,
                       const std::wstring& name, const std::string& kept, DWORD status,
                       const std::string& output, const std::string& errors);

} // namespace fdswave::drop
