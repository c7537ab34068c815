// The Windows implementation's own helpers, for the Windows programs and their
// tests: the conversions between the command line's UTF-16 and the UTF-8 that
// everything else sees, and the paths that open at any length. Only Windows
// code includes this header.
#pragma once

#include "platform.hpp"

#include <string>
#include <string_view>

namespace fdswave::platform {

// UTF-8 of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string utf8(std::wstring_view text);
// UTF-16 of UTF-8 text.
std::wstring wide(std::string_view text);
// The running executable's full path; empty when the system does not say.
std::wstring module_path();
// The full path of `path`, "." and ".." resolved; empty on failure.
std::wstring full_path(const wchar_t* path);
// The form of `path` that opens it at any length: \\?\ past MAX_PATH.
std::wstring openable_path(const wchar_t* path);
// What a console's wide output gets for `text`: CR LF line ends, UTF-16.
std::wstring console_text(std::string_view text);

} // namespace fdswave::platform
