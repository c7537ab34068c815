// The reading of the chart's form, and the drop window's words for it.
#include "drop_reading.hpp"

#include <map>

namespace fdswave::drop {

namespace {

constexpr std::string_view OPEN = "<metadata id=\"fdswave-reading\">";
constexpr std::string_view CLOSE = "</metadata>";

// The pairs of a flat JSON object whose values are numbers or strings
// without escapes, as the form writes them; false for anything else.
bool pairs_of(std::string_view json, std::map<std::string, std::string>& pairs) {
    if (json.size() < 2 || json.front() != '{' || json.back() != '}') {
        return false;
    }
    std::size_t at = 1;
    while (at < json.size() - 1) {
        if (json[at] != '"') {
            return false;
        }
        const std::size_t key_end = json.find('"', at + 1);
        if (key_end == std::string_view::npos || key_end + 1 >= json.size() ||
            json[key_end + 1] != ':') {
            return false;
        }
        const std::string key(json.substr(at + 1, key_end - at - 1));
        std::size_t value_start = key_end + 2;
        std::size_t value_end = value_start;
        if (value_start < json.size() && json[value_start] == '"') {
            value_end = json.find('"', value_start + 1);
            if (value_end == std::string_view::npos) {
                return false;
            }
            pairs[key] = std::string(json.substr(value_start + 1, value_end - value_start - 1));
            ++value_end;
        } else {
            while (value_end < json.size() &&
                   (json[value_end] == '-' || json[value_end] == '.' ||
                    (json[value_end] >= '0' && json[value_end] <= '9'))) {
                ++value_end;
            }
            if (value_end == value_start) {
                return false;
            }
            pairs[key] = std::string(json.substr(value_start, value_end - value_start));
        }
        // A comma, and another pair after it; or the end.
        if (value_end < json.size() - 1 &&
            (json[value_end] != ',' || value_end + 1 == json.size() - 1)) {
            return false;
        }
        at = value_end + 1;
    }
    return true;
}

// A number of the form in units of a thousandth ("200.455": 200455), or
// false when it is not a plain decimal number.
bool thousandths(std::string_view text, long long& value) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    long long whole = 0;
    long long fraction = 0;
    int decimals = 0;
    bool dot = false;
    bool digits = false;
    for (const char c : text) {
        if (c == '.' && !dot) {
            dot = true;
        } else if (c >= '0' && c <= '9' && (!dot || decimals < 3)) {
            digits = true;
            if (dot) {
                fraction = fraction * 10 + (c - '0');
                ++decimals;
            } else if (whole < 1000000000000LL) {
                whole = whole * 10 + (c - '0');
            } else {
                return false;
            }
        } else {
            return false;
        }
    }
    for (; decimals < 3; ++decimals) {
        fraction *= 10;
    }
    value = (whole * 1000 + fraction) * (negative ? -1 : 1);
    return digits;
}

// A number of the form with one decimal, rounded half away from zero, as the
// chart rounds it.
std::string one_decimal(std::string_view text) {
    long long value = 0;
    if (!thousandths(text, value)) {
        return std::string(text);
    }
    const long long magnitude = value < 0 ? -value : value;
    const long long tenths = (magnitude + 50) / 100;
    return (value < 0 && tenths != 0 ? "-" : "") + std::to_string(tenths / 10) + "." +
           std::to_string(tenths % 10);
}

bool whole_number(const std::map<std::string, std::string>& pairs, const char* key, long long low,
                  long long high, long long& value) {
    const auto found = pairs.find(key);
    if (found == pairs.end() || found->second.empty() ||
        found->second.find('.') != std::string::npos || !thousandths(found->second, value)) {
        return false;
    }
    value /= 1000;
    return value >= low && value <= high;
}

// A whole number of the form: its key, its range, and where the reading
// keeps it.
struct WholeField {
    const char* key;
    long long low;
    long long high;
    void (*store)(Reading& reading, long long value);
};

// A count of samples fits 32 bits, as in a WAV file's header.
constexpr long long MOST_SAMPLES = 0xFFFFFFFFLL;

const WholeField WHOLE_FIELDS[] = {
    {"rate", 0, MOST_SAMPLES,
     [](Reading& reading, long long value) { reading.rate = static_cast<std::uint32_t>(value); }},
    {"cycles", 0, MOST_SAMPLES,
     [](Reading& reading, long long value) { reading.cycles = static_cast<std::uint32_t>(value); }},
    {"period", 0, MOST_SAMPLES,
     [](Reading& reading, long long value) { reading.period = static_cast<std::uint32_t>(value); }},
    {"start", 0, MOST_SAMPLES,
     [](Reading& reading, long long value) { reading.start = static_cast<std::uint32_t>(value); }},
    {"cents", -50, 50,
     [](Reading& reading, long long value) { reading.cents = static_cast<int>(value); }},
    {"table_low", 0, 63,
     [](Reading& reading, long long value) { reading.table_low = static_cast<int>(value); }},
    {"table_high", 0, 63,
     [](Reading& reading, long long value) { reading.table_high = static_cast<int>(value); }},
    {"steps_used", 1, 64,
     [](Reading& reading, long long value) { reading.steps_used = static_cast<int>(value); }},
    {"peak", 0, 32768,
     [](Reading& reading, long long value) { reading.peak = static_cast<std::uint32_t>(value); }},
};

} // namespace

bool reading_of(std::string_view svg, Reading& reading) {
    const std::size_t open = svg.find(OPEN);
    if (open == std::string_view::npos) {
        return false;
    }
    const std::size_t start = open + OPEN.size();
    const std::size_t close = svg.find(CLOSE, start);
    std::map<std::string, std::string> pairs;
    if (close == std::string_view::npos || !pairs_of(svg.substr(start, close - start), pairs)) {
        return false;
    }
    long long form = 0;
    if (!whole_number(pairs, "form", 1, 1, form)) {
        return false;
    }
    Reading read; // given to `reading` only whole
    for (const WholeField& field : WHOLE_FIELDS) {
        long long value = 0;
        if (!whole_number(pairs, field.key, field.low, field.high, value)) {
            return false;
        }
        field.store(read, value);
    }
    long long unused = 0;
    for (const char* key : {"period_exact", "hz"}) {
        const auto found = pairs.find(key);
        if (found == pairs.end() || !thousandths(found->second, unused)) {
            return false;
        }
    }
    if (pairs.find("note") == pairs.end()) {
        return false;
    }
    read.period_exact = pairs["period_exact"];
    read.hz = pairs["hz"];
    read.note = pairs["note"];
    reading = read;
    return true;
}

std::string pitch_words(const Reading& reading) {
    std::string words = one_decimal(reading.period_exact) + " samples";
    long long hz = 0;
    if (thousandths(reading.hz, hz) && hz > 0 && !reading.note.empty()) {
        words += ": " + one_decimal(reading.hz) + " Hz, " + reading.note + " " +
                 (reading.cents < 0 ? "" : "+") + std::to_string(reading.cents) + " cents";
    }
    return words;
}

bool quiet(const Reading& reading) {
    return reading.peak < 16384;
}

int peak_percent(const Reading& reading) {
    return static_cast<int>((reading.peak * 100 + 16384) / 32768);
}

} // namespace fdswave::drop
