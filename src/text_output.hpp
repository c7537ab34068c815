// Text output: the keyed tables' search, the expansion of message and output
// templates, and the writing of the result to standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fdswave {

// Key that ends every keyed table of the program.
inline constexpr unsigned TABLE_END = 255;

// Searches a keyed table from the top and stops at the first row whose key is
// `key` or TABLE_END; every table ends with a TABLE_END row.
template <typename Row> const Row& find_row(const Row* table, unsigned key) {
    while (table->key != key && table->key != TABLE_END) {
        ++table;
    }
    return *table;
}

// Expands an output template: "%s" takes `text`, "%u" and "%02u" take the next
// of `numbers` (the latter zero-padded to two digits), "%%" is a percent sign.
// A conversion without a number left expands to nothing.
std::string format_text(std::string_view tmpl, std::string_view text,
                        const std::uint32_t* numbers = nullptr, std::size_t count = 0);

// Writes `text` to standard output as it stands ("\n" becomes the platform's
// line end) and returns whether all of it was taken; errno then says why not.
bool print_text(const std::string& text);

// Says in one line on standard error that `what` could not be written to
// standard output, and why: errno as print_text left it.
void report_unwritten(std::string_view what);

} // namespace fdswave
