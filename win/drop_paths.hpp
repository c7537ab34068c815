// The drop program's paths: the literal form that names the very file dropped,
// and the identity that tells two names of one file from two files.
#pragma once

#include <string>
#include <string_view>

namespace fdswave::drop {

// The \\?\ form of `path` that names the very file given: made absolute against
// the current folder, "." and ".." resolved and "/" read as "\", but a trailing
// dot or space, or a device name such as NUL, kept as part of the name (the
// full path functions strip or reinterpret them). A \\?\ path is kept as it
// is; empty when `path` is empty or the current folder is unknown.
std::wstring literal_path(std::wstring_view path);
// What tells two names of one file (or folder) apart from two files: its
// volume and its index there, the same by any path to it.
struct FileIdentity {
    unsigned long volume = 0;
    unsigned long long index = 0;
    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && index == other.index;
    }
};
// The identity of the file or folder at `path`; false, with the system's
// error left as the last error, when it cannot be opened to ask.
bool file_identity(const wchar_t* path, FileIdentity& identity);

} // namespace fdswave::drop
