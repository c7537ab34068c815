/*
 * Expands small printf-like templates into strings and hands finished text to the platform's
 * standard streams. A failed write is explained on standard error from the errno it left, so
 * report_unwritten must run before any other call that may change errno.
 */
#include "text_output.hpp"

#include "platform.hpp"

#include <cerrno>
#include <cstring>

namespace fdswave {

namespace {

// Digits are found lowest first and copied out in reverse: 7 with min_digits 2 gives "07". Ten
// places hold the largest value, 4294967295, and the do loop lets 0 print as "0".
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
            // The inserted text is not scanned again, so a "%" inside it stays as it is.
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
            // An unknown conversion, or a "%" at the very end, keeps its percent sign.
            out += c;
        }
    }
    return out;
}

void report_unwritten(std::string_view what) {
    const int error = errno; // before anything else can change it
    const std::string line = "fdswave: cannot write " + std::string(what) +
                             " to standard output: " + std::strerror(error) + "\n";
    (void)platform::write_standard_error(line);
}

bool print_text(const std::string& text) {
    return platform::write_standard_output(text);
}

} // namespace fdswave
