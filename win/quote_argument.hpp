// One word of a Windows command line, written so that the C runtime's parser
// (and CommandLineToArgvW) gives it back unchanged: no shell ever reads it.
#ifndef FDSWAVE_QUOTE_ARGUMENT_HPP
#define FDSWAVE_QUOTE_ARGUMENT_HPP

#include <cstddef>
#include <string>
#include <string_view>

namespace fdswave {

// Quotes only where the parser would split or drop something: a word with a
// space, a tab, a line break or a quote, and the empty word. Inside quotes, the
// backslashes before a quote and before the closing quote are doubled, and a
// quote gets a backslash of its own; other backslashes are taken literally.
template <typename Char> std::basic_string<Char> quote_argument(std::basic_string_view<Char> word) {
    const auto special = [](Char c) {
        return c == Char(' ') || c == Char('\t') || c == Char('\n') || c == Char('\v') ||
               c == Char('"');
    };
    bool plain = !word.empty();
    for (const Char c : word) {
        plain = plain && !special(c);
    }
    if (plain) {
        return std::basic_string<Char>(word);
    }
    std::basic_string<Char> out(1, Char('"'));
    std::size_t backslashes = 0;
    for (const Char c : word) {
        if (c == Char('\\')) {
            ++backslashes;
            continue;
        }
        // A run of backslashes stays as it is unless a quote follows it.
        out.append(c == Char('"') ? 2 * backslashes + 1 : backslashes, Char('\\'));
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, Char('\\')); // before the closing quote
    out += Char('"');
    return out;
}

} // namespace fdswave

#endif
