// The drop program's quoting of a command-line word, checked against the
// rules by which the C runtime splits a Windows command line into words.
#include "quote_argument.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The C runtime's split of the words after the program's name: outside quotes
// a space or tab ends a word; 2n backslashes before a quote are n backslashes
// and the quote opens or closes; 2n+1 are n and a literal quote; backslashes
// elsewhere are literal.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (i == line.size()) {
            break;
        }
        std::string word;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                word.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    word += '"';
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                word.append(backslashes, '\\');
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
                    word += line[i++];
                }
            }
        }
        words.push_back(word);
    }
    return words;
}

std::string quote(const std::string& word) {
    return fdswave::quote_argument<char>(word);
}

TEST(QuoteArgument, QuotesOnlyWhereTheParserWouldSplitOrDrop) {
    const struct {
        const char* word;
        const char* quoted;
    } cases[] = {
        {R"(C:\R&B\a^b;c,d=e%OS%!.wav)", R"(C:\R&B\a^b;c,d=e%OS%!.wav)"},
        {R"(C:\with space\a.wav)", R"("C:\with space\a.wav")"},
        {"", R"("")"},
        {R"(a"b)", R"("a\"b")"},
        {R"(a\"b)", R"("a\\\"b")"},
        {R"(C:\dir with space\)", R"("C:\dir with space\\")"},
        {R"(\\?\C:\x y\z.wav)", R"("\\?\C:\x y\z.wav")"},
        {"tab\there", "\"tab\there\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quote(c.word), c.quoted) << c.word;
    }
}

TEST(QuoteArgument, EveryWordComesBackWhole) {
    const std::vector<std::string> words = {R"(C:\R&B\a^b.wav)",
                                            "a b",
                                            "",
                                            R"(\)",
                                            R"(\\)",
                                            R"(a\)",
                                            R"(a b\)",
                                            R"(a b\\)",
                                            R"(")",
                                            R"(\")",
                                            R"(\\")",
                                            R"(a"b c)",
                                            "\"\"",
                                            R"(x\\\"y z)",
                                            "  ",
                                            "tab\tword"};
    std::string line = "program";
    for (const auto& word : words) {
        line += ' ' + quote(word);
    }
    const std::vector<std::string> parsed = split(line);
    ASSERT_EQ(parsed.size(), words.size() + 1) << line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(parsed[i + 1], words[i]) << line;
    }
}

} // namespace
