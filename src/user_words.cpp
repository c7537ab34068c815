#include "user_words.hpp"

#include <algorithm>
#include <cmath>

namespace fdswave {

namespace {

// Raises to 0.1 dB below full scale. Plain `gain -n` brings the peak to full
// scale, and rounded to 16 bits a negative peak lands past it: sox clips that
// sample and warns "output clipped".
constexpr std::string_view RAISE = " gain -n -0.1";

// Refuses to replace a file that appeared after the line was made; at a
// terminal sox asks first.
constexpr std::string_view SOX = "sox --no-clobber -D ";

// More new names than anyone keeps beside one file: past it the last is
// named, and the line's --no-clobber still keeps what is there.
constexpr int MOST_NUMBERED_NAMES = 9999;

// `scaled` (a value times 10^digits, rounded) with one decimal, rounded half
// away from zero from those digits.
std::string one_decimal(long long scaled, int digits) {
    long long divisor = 1;
    for (int i = 1; i < digits; ++i) {
        divisor *= 10;
    }
    const long long magnitude = scaled < 0 ? -scaled : scaled;
    const long long tenths = (magnitude + divisor / 2) / divisor;
    return (scaled < 0 && tenths != 0 ? "-" : "") + std::to_string(tenths / 10) + "." +
           std::to_string(tenths % 10);
}

// `value` rounded to `digits` decimals as the form prints it, as a whole number.
long long form_digits(double value, int digits) {
    double scale = 1;
    for (int i = 0; i < digits; ++i) {
        scale *= 10;
    }
    return std::llround(value * scale);
}

} // namespace

std::size_t utf8_character(std::string_view text, std::size_t at, std::uint32_t& code) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    code = 0;
    if (lead < 0x80) {
        length = 1;
        code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    }
    bool valid = length != 0 && at + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        valid = (next & 0xC0u) == 0x80u;
        code = (code << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
    constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= smallest[length] && (code < 0xD800 || code > 0xDFFF) &&
            code <= 0x10FFFF && code != 0xFFFE && code != 0xFFFF;
    return valid ? length : 0;
}

bool name_shows(std::string_view name) {
    std::size_t at = 0;
    while (at < name.size()) {
        std::uint32_t code = 0;
        const std::size_t length = utf8_character(name, at, code);
        if (length == 0 || code < 0x20 || code == 0x7F) {
            return false;
        }
        at += length;
    }
    return !name.empty();
}

std::string shell_word(std::string_view name, Shell shell) {
    if (!name_shows(name)) {
        return "input.wav";
    }
    std::string word = name.front() == '-' ? "./" + std::string(name) : std::string(name);
    const auto any_of = [&word](auto&& test) {
        return std::any_of(word.begin(), word.end(), test);
    };
    if (!any_of([](char c) {
            return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '_' || c == '-' || c == '/');
        })) {
        return word;
    }
    if (shell == Shell::cmd || !any_of([](char c) {
            return std::string_view("$`\\!%\"").find(c) != std::string_view::npos;
        })) {
        return "\"" + word + "\"";
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string free_name(std::string_view file_name, std::string_view what, const NameTaken& taken) {
    const std::size_t dot = file_name.find_last_of('.');
    const std::string stem(dot == std::string_view::npos || dot == 0 ? file_name
                                                                     : file_name.substr(0, dot));
    const std::string first = stem + "-" + std::string(what);
    std::string name = first + ".wav";
    for (int number = 2; taken && taken(name) && number <= MOST_NUMBERED_NAMES; ++number) {
        name = first + "-" + std::to_string(number) + ".wav";
    }
    return name;
}

std::string pitch_words(const WaveFacts& facts) {
    if (facts.reading.cycles == 0) {
        return "";
    }
    std::string words = one_decimal(form_digits(facts.reading.period_exact, 3), 3) + " samples";
    const Pitch& pitch = facts.pitch;
    // A chord's notes share the period, whose pitch lies below all of them:
    // named as the chord's, not as a note that nobody plays.
    const std::uint32_t chord = facts.reading.chord_notes;
    if (chord >= 2) {
        words += ": a chord of " + std::to_string(chord) + " notes";
    }
    if (pitch.hz > 0) {
        words += std::string(chord >= 2 ? ", their common period at " : ": ") +
                 one_decimal(form_digits(pitch.hz, 2), 2) + " Hz, " + pitch.note + " " +
                 (pitch.cents < 0 ? "" : "+") + std::to_string(pitch.cents) + " cents";
    }
    return words;
}

std::string steps_words(const WaveFacts& facts) {
    return std::to_string(facts.steps_used()) + " of the 64 steps (" +
           std::to_string(facts.table_low) + " to " + std::to_string(facts.table_high) + ")";
}

bool cut_raises(const WaveFacts& facts) {
    return facts.reading.cycles != 0 && quiet_peak(facts.cycle_peak);
}

std::string cycle_line(const WaveFacts& facts, Shell shell) {
    if (facts.reading.cycles == 0) {
        return "";
    }
    // It never writes over a file (it makes the new file or refuses).
    return "fdswave-chart --cycle " + shell_word(facts.name, shell) + " " +
           shell_word(facts.cycle_name, shell);
}

std::string cut_line(const WaveFacts& facts, Shell shell) {
    if (facts.reading.cycles == 0) {
        return "";
    }
    return std::string(SOX) + shell_word(facts.name, shell) + " -b 16 -c 1 -e signed-integer " +
           shell_word(facts.cut_name, shell) + " trim " + std::to_string(facts.reading.start) +
           "s " + std::to_string(facts.reading.period) + "s" +
           (cut_raises(facts) ? std::string(RAISE) : std::string());
}

std::string raise_line(const WaveFacts& facts, Shell shell) {
    return std::string(SOX) + shell_word(facts.name, shell) + " " +
           shell_word(facts.full_name, shell) + std::string(RAISE);
}

} // namespace fdswave
