// The reading of the chart's form.
#include "drop_reading.hpp"

#include <map>

namespace fdswave::drop {

namespace {

// Both markers are matched byte for byte, so an element with another attribute order or extra
// spacing counts as no reading.
constexpr std::string_view OPEN = "<metadata id=\"fdswave-reading\">";
constexpr std::string_view CLOSE = "</metadata>";

// A value of the form: a number or true/false as written, or a string with
// its escapes undone.
struct Value {
    enum class Kind { number, string, truth, list } kind = Kind::number;
    std::string text;
};

void append_utf8(std::uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The four hex digits at `at`, as a UTF-16 unit.
bool hex_unit(std::string_view json, std::size_t at, std::uint32_t& unit) {
    if (at + 4 > json.size()) {
        return false;
    }
    unit = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = json[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            return false;
        }
        unit = unit * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
}

// The escape at `at` (just after its backslash) added to `out`; `at` moves
// past it. \uXXXX may be half of a surrogate pair, whose other half follows.
bool unescape(std::string_view json, std::size_t& at, std::string& out) {
    if (at >= json.size()) {
        return false;
    }
    const char c = json[at++];
    const std::string_view plain = "\"\\/bfnrt";
    const std::string_view meant = "\"\\/\b\f\n\r\t";
    if (plain.find(c) != std::string_view::npos) {
        out += meant[plain.find(c)];
        return true;
    }
    std::uint32_t code = 0;
    if (c != 'u' || !hex_unit(json, at, code)) {
        return false;
    }
    at += 4;
    if (code >= 0xD800 && code < 0xDC00) {
        std::uint32_t low = 0;
        if (json.substr(at, 2) != "\\u" || !hex_unit(json, at + 2, low) || low < 0xDC00 ||
            low >= 0xE000) {
            return false;
        }
        at += 6;
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code < 0xE000) {
        return false;
    }
    append_utf8(code, out);
    return true;
}

// The string that starts with the quote at `at`, its escapes undone; `at`
// moves past its closing quote.
bool string_at(std::string_view json, std::size_t& at, std::string& text) {
    if (at >= json.size() || json[at] != '"') {
        return false;
    }
    text.clear();
    for (++at; at < json.size();) {
        const char c = json[at++];
        if (c == '"') {
            return true;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
        if (c != '\\') {
            text += c;
        } else if (!unescape(json, at, text)) {
            return false;
        }
    }
    return false;
}

// The number's characters at `at`, if any; `at` moves past them.
bool number_at(std::string_view json, std::size_t& at) {
    const std::size_t start = at;
    while (at < json.size() &&
           (json[at] == '-' || json[at] == '.' || (json[at] >= '0' && json[at] <= '9'))) {
        ++at;
    }
    return at > start;
}

// The list of numbers that starts with the "[" at `at`, as "[1,-2.5,3]" or
// "[]"; `at` moves past its "]".
bool list_at(std::string_view json, std::size_t& at) {
    ++at;
    if (at < json.size() && json[at] == ']') {
        ++at;
        return true;
    }
    while (number_at(json, at) && at < json.size()) {
        if (json[at++] == ']') {
            return true;
        }
        if (json[at - 1] != ',') {
            return false;
        }
    }
    return false;
}

// The value at `at`: a string, true or false, a list of numbers (kept as it
// is written, for the keys that the window does not show), or a number's
// characters.
bool value_at(std::string_view json, std::size_t& at, Value& value) {
    const std::size_t start = at;
    if (at < json.size() && json[at] == '[') {
        value.kind = Value::Kind::list;
        const bool list = list_at(json, at);
        value.text = std::string(json.substr(start, at - start));
        return list;
    }
    if (at < json.size() && json[at] == '"') {
        value.kind = Value::Kind::string;
        return string_at(json, at, value.text);
    }
    for (const std::string_view truth : {"true", "false"}) {
        if (json.substr(at, truth.size()) == truth) {
            value.kind = Value::Kind::truth;
            value.text = std::string(truth);
            at += truth.size();
            return true;
        }
    }
    value.kind = Value::Kind::number;
    const bool number = number_at(json, at);
    value.text = std::string(json.substr(start, at - start));
    return number;
}

// The pairs of a flat JSON object as the form writes it (no spaces, values
// that are numbers, true or false, or strings); false for anything else.
bool pairs_of(std::string_view json, std::map<std::string, Value>& pairs) {
    if (json.size() < 2 || json.front() != '{' || json.back() != '}') {
        return false;
    }
    const std::size_t end = json.size() - 1;
    for (std::size_t at = 1; at < end;) {
        std::string key;
        Value value;
        if (!string_at(json, at, key) || at >= end || json[at++] != ':' ||
            !value_at(json, at, value)) {
            return false;
        }
        pairs[key] = value;
        // A comma, and another pair after it; or the end.
        if (at < end && (json[at] != ',' || ++at == end)) {
            return false;
        }
    }
    return true;
}

// A whole number of the form, from `low` to `high`.
bool whole_number(const std::map<std::string, Value>& pairs, const char* key, long long low,
                  long long high, long long& number) {
    const auto found = pairs.find(key);
    if (found == pairs.end() || found->second.kind != Value::Kind::number) {
        return false;
    }
    const std::string& text = found->second.text;
    const bool negative = !text.empty() && text[0] == '-';
    if (text.size() == (negative ? 1u : 0u) || text.size() > 12) {
        return false;
    }
    number = 0;
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        number = number * 10 + (text[i] - '0');
    }
    number = negative ? -number : number;
    return number >= low && number <= high;
}

// A count of samples fits 32 bits, as in a WAV file's header.
constexpr long long MOST_SAMPLES = 0xFFFFFFFFLL;
// Full scale of a 16-bit sample, the largest peak.
constexpr long long FULL_SCALE = 32768;

// The form's keys that the window shows, and where the reading keeps each.
struct WholeField {
    const char* key;
    long long high;
    std::uint32_t Reading::*field;
};
const WholeField WHOLE_FIELDS[] = {
    {"cycles", MOST_SAMPLES, &Reading::cycles},
    {"period", MOST_SAMPLES, &Reading::period},
    {"peak", FULL_SCALE, &Reading::peak},
};
struct TruthField {
    const char* key;
    bool Reading::*field;
};
const TruthField TRUTH_FIELDS[] = {
    {"quiet", &Reading::quiet},
    {"cut_raises", &Reading::cut_raises},
};
struct WordsField {
    const char* key;
    std::string Reading::*field;
};
const WordsField WORDS_FIELDS[] = {
    {"steps_words", &Reading::steps_words}, {"pitch_words", &Reading::pitch_words},
    {"cycle_name", &Reading::cycle_name},   {"cut_line_cmd", &Reading::cut_line},
    {"full_name", &Reading::full_name},     {"raise_line_cmd", &Reading::raise_line},
};
// Keys of a newer chart, which makes one cycle of the whole note itself: its
// line, and the name of the exact cut then.
const WordsField MAKER_FIELDS[] = {
    {"cycle_line_cmd", &Reading::cycle_line},
    {"cut_name", &Reading::cut_name},
};

// The fields of `pairs` into `reading`; false when one is missing or of
// another kind.
bool fields_of(const std::map<std::string, Value>& pairs, Reading& reading) {
    long long number = 0;
    if (!whole_number(pairs, "form", 1, 1, number)) {
        return false;
    }
    for (const WholeField& whole : WHOLE_FIELDS) {
        if (!whole_number(pairs, whole.key, 0, whole.high, number)) {
            return false;
        }
        reading.*whole.field = static_cast<std::uint32_t>(number);
    }
    for (const TruthField& truth : TRUTH_FIELDS) {
        const auto found = pairs.find(truth.key);
        if (found == pairs.end() || found->second.kind != Value::Kind::truth) {
            return false;
        }
        reading.*truth.field = found->second.text == "true";
    }
    for (const WordsField& words : WORDS_FIELDS) {
        const auto found = pairs.find(words.key);
        if (found == pairs.end() || found->second.kind != Value::Kind::string) {
            return false;
        }
        reading.*words.field = found->second.text;
    }
    for (const WordsField& words : MAKER_FIELDS) {
        const auto found = pairs.find(words.key);
        if (found != pairs.end() && found->second.kind != Value::Kind::string) {
            return false;
        }
        reading.*words.field = found == pairs.end() ? "" : found->second.text;
    }
    // Many cycles come with their words and their cut.
    return !reading.steps_words.empty() && !reading.raise_line.empty() &&
           (reading.cycles == 0 ||
            (reading.period != 0 && !reading.pitch_words.empty() && !reading.cycle_name.empty() &&
             !reading.cut_line.empty() && reading.cycle_line.empty() == reading.cut_name.empty()));
}

} // namespace

bool reading_of(std::string_view svg, Reading& reading) {
    const std::size_t open = svg.find(OPEN);
    if (open == std::string_view::npos) {
        return false;
    }
    const std::size_t start = open + OPEN.size();
    const std::size_t close = svg.find(CLOSE, start);
    std::map<std::string, Value> pairs;
    Reading read; // given to `reading` only whole
    if (close == std::string_view::npos || !pairs_of(svg.substr(start, close - start), pairs) ||
        !fields_of(pairs, read)) {
        return false;
    }
    reading = read;
    return true;
}

int peak_percent(const Reading& reading) {
    return static_cast<int>((reading.peak * 100 + FULL_SCALE / 2) / FULL_SCALE);
}

} // namespace fdswave::drop
