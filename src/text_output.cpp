#include "text_output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace fdswave {

namespace {

void append_number(std::string& out, std::uint32_t number, std::size_t min_digits) {
    char digits[10];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    for (std::size_t pad = n; pad < min_digits; ++pad) {
        out += '0';
    }
    while (n > 0) {
        out += digits[--n];
    }
}

} // namespace

std::string format_text(std::string_view tmpl, std::string_view text, const std::uint32_t* numbers,
                        std::size_t count) {
    std::string out;
    out.reserve(tmpl.size() + text.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        const char c = tmpl[i];
        if (c != '%') {
            out += c;
            continue;
        }
        const std::string_view rest = tmpl.substr(i + 1);
        if (rest.substr(0, 1) == "s") {
            out += text;
            i += 1;
        } else if (rest.substr(0, 1) == "u" || rest.substr(0, 3) == "02u") {
            const bool padded = rest[0] == '0';
            if (next < count) {
                append_number(out, numbers[next++], padded ? 2 : 1);
            }
            i += padded ? 3 : 1;
        } else if (rest.substr(0, 1) == "%") {
            out += '%';
            i += 1;
        } else {
            out += c;
        }
    }
    return out;
}

void report_unwritten(std::string_view what) {
    const int error = errno;
    (void)std::fprintf(stderr, "fdswave: cannot write %.*s to standard output: %s\n",
                       static_cast<int>(what.size()), what.data(), std::strerror(error));
}

#ifdef _WIN32
namespace {

// errno for a write that the system refused. The console calls set no errno at
// all, and the C runtime calls a reader that has gone "Invalid argument".
int write_errno(DWORD error) {
    switch (error) {
    case ERROR_NO_DATA: // the pipe is being closed
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED: // what Wine says for a reader that has gone
        return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

// A console shows text in its own code page, which need not be the process's:
// there the text goes as UTF-16 through the console's wide output, which shows
// every character and leaves the console's code page alone.
bool write_console(HANDLE console, const std::string& text) {
    std::string lines;
    for (const char c : text) {
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    if (lines.empty()) {
        return true;
    }
    // The text is UTF-8 on every Windows version: names come from the UTF-16
    // command line, whatever the process code page.
    const UINT code_page = CP_UTF8;
    const int length = static_cast<int>(lines.size());
    const int wide_length = MultiByteToWideChar(code_page, 0, lines.data(), length, nullptr, 0);
    if (wide_length <= 0) {
        errno = write_errno(GetLastError());
        return false;
    }
    std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
    MultiByteToWideChar(code_page, 0, lines.data(), length, wide.data(), wide_length);
    const wchar_t* next = wide.data();
    DWORD left = static_cast<DWORD>(wide.size());
    while (left > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(console, next, left, &written, nullptr)) {
            errno = write_errno(GetLastError());
            return false;
        }
        if (written == 0) {
            errno = EIO; // nothing taken and no reason given
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

} // namespace

bool print_text(const std::string& text) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode)) {
        return write_console(out, text);
    }
    // A file or a pipe gets the bytes through the text-mode stream, which writes
    // each line feed as CR LF. The system's error, where it gave one, says why
    // a write failed better than the runtime's errno does.
    SetLastError(ERROR_SUCCESS);
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) == 0 && written) {
        return true;
    }
    if (GetLastError() != ERROR_SUCCESS) {
        errno = write_errno(GetLastError());
    }
    return false;
}
#else
bool print_text(const std::string& text) {
    // Straight to the descriptor, so that the text arrives whole whatever the
    // parent handed over: a non-blocking pipe that is full is waited for, and
    // a write cut short by a signal goes on where it stopped.
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, next, left);
        if (written > 0) {
            next += written;
            left -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            if (::poll(&out, 1, -1) < 0 && errno != EINTR) {
                return false;
            }
        } else {
            if (written == 0) {
                errno = EIO; // nothing taken and no reason given
            }
            return false;
        }
    }
    return true;
}
#endif

} // namespace fdswave
