// The targets of a drop, the .mml files beside the dropped files: their names,
// what an existing one holds, and which this drop has written, by identity.
#pragma once

#include "drop_paths.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace fdswave::drop {

// NAME without its extension; a name without one (or one that starts with its
// only dot) keeps all of it.
std::wstring stem_of(const std::wstring& name);

// NAME.mml for NAME.EXT.
std::wstring table_name(const std::wstring& name);

// Names compared as Windows compares them: ordinal, without regard to case.
bool same_name(const std::wstring& a, const std::wstring& b);

// The device that Windows keeps the file name `name` for, whatever follows its
// first dot ("aux.mml" is AUX), or empty.
std::wstring reserved_device(const std::wstring& name);

// `name` with "-wave" after its part before the first dot, as a name to rename
// a file of a reserved name to: "aux.wav" as "aux-wave.wav".
std::wstring unreserved_name(const std::wstring& name);

// True when `name` ends in .wav or .wave, in any case.
bool has_wave_extension(const std::wstring& name);

// True when `bytes` are one definition exactly as fdswave prints it: its four
// lines, with the CR LF line ends of Windows or the LF of other systems, and
// every entry from 00 to 63. The converter's output must be this.
bool is_one_table(std::string_view bytes);

// True when a .mml holds one table: as fdswave prints it, or without its last
// line end (as some editors save a file).
bool holds_one_table(std::string_view bytes);

// True when another program has the file at `path` open and lets no one else
// read it (as some editors and players do), so that it cannot be read now.
bool held_open(const std::wstring& path);

// True unless the file at `path` can be read and does not start as a WAV file
// does ("RIFF", a length, "WAVE").
bool starts_as_wave(const std::wstring& path);

// Whether the existing .mml `table` may be replaced: only when it holds one
// table, so no song or other text is ever lost. Says why not, of the file
// `shown` and its table `shown_table`.
bool replaceable(const std::string& shown, const std::wstring& table,
                 const std::string& shown_table);

// A table that this drop has written: where, and from which file.
struct Claim {
    FileIdentity folder;
    bool folder_known = false;
    std::wstring folder_path;
    std::wstring name;
    FileIdentity table;
    bool table_known = false;
    std::wstring source;
};

// The claim on the table `table_file` in `folder` (the same folder by
// identity where both are known, else by name; or the same table file by
// identity), or null.
const Claim* claim_on(const std::vector<Claim>& claims, const std::wstring& folder,
                      const std::wstring& table_file, bool folder_known,
                      const FileIdentity& folder_identity, bool table_exists,
                      const FileIdentity& table_identity);

} // namespace fdswave::drop
