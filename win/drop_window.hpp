// The drop window's text: what it says, how it names files and folders, and
// the wait for a key on a console of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fdswave::drop {

// Says `text` on standard output: a console shows every name in its own wide
// text, a file or pipe gets UTF-8.
void say(const std::string& text);

// A name in double quotes, as the window and the cmd prompt show it (a
// Windows name holds no ").
std::string quoted(std::wstring_view name);

// The folder of a \\?\ path, with its last "\", and the name after it.
std::wstring folder_of(const std::wstring& path);
std::wstring name_of(const std::wstring& path);

// A folder as a person reads it: without the \\?\ prefix, and shortened in
// the middle past 60 characters.
std::wstring shown_folder(const std::wstring& folder);

// A dropped word as the window names a file: "NAME" in "FOLDER".
std::string shown_file(const wchar_t* word);

// The lines before the count: one for the files that were not WAV files, and
// the files refused, each on a line, for a drop of many files whose lines
// went by.
void say_summary(const std::vector<std::string>& skipped, const std::vector<std::string>& refused);

// True when this process is alone on its console, as after a drop, and the
// console is where its output goes.
bool console_is_own();

// Asks for a key and waits for one on the console.
void wait_for_key();

} // namespace fdswave::drop
