// The chart's command lines: a file's name as one word for a POSIX shell and
// for Windows' cmd.
#include "wave_chart.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fdswave {
namespace {

TEST(WaveChart, NamesAsShellWords) {
    const struct {
        const char* name;
        const char* posix;
        const char* cmd;
    } cases[] = {
        {"lead.wav", "lead.wav", "lead.wav"},
        {"my lead.wav", "\"my lead.wav\"", "\"my lead.wav\""},
        {"it's.wav", "\"it's.wav\"", "\"it's.wav\""},
        // What a POSIX shell reads inside double quotes goes in single quotes
        // there; cmd reads no single quotes, and a Windows name holds no ".
        {"100% lead.wav", "'100% lead.wav'", "\"100% lead.wav\""},
        {"wow!.wav", "'wow!.wav'", "\"wow!.wav\""},
        {"100% it's!.wav", "'100% it'\\''s!.wav'", "\"100% it's!.wav\""},
        {"$HOME.wav", "'$HOME.wav'", "\"$HOME.wav\""},
        {"-x.wav", "./-x.wav", "./-x.wav"},
        {"- x.wav", "\"./- x.wav\"", "\"./- x.wav\""},
        {"a\x01b.wav", "input.wav", "input.wav"},
        {"\xff.wav", "input.wav", "input.wav"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell_word(c.name, Shell::posix), c.posix) << c.name;
        EXPECT_EQ(shell_word(c.name, Shell::cmd), c.cmd) << c.name;
    }
}

} // namespace
} // namespace fdswave
