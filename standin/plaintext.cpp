/*
 * Provides byte-level string helpers over UTF-8 text. Blanks and letters are tested as ASCII only,
 * so multibyte characters pass through trimmed, lowered, split and withoutChars unchanged. The two
 * parsers trim first, drop a lone leading plus, and then require std::from_chars to consume every
 * remaining byte; otherwise they return nullopt rather than a partial number.
 */
#include "plaintext.h"

#include <charconv>

namespace sv::standin {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// from_chars takes no leading "+"; the host's numbers may have one.
std::string_view withoutPlus(std::string_view text) {
    // Only a plus followed by something other than a minus is removed: "+12" becomes "12", while
    // "+" and "+-3" stay as they are and then fail to parse.
    return text.size() > 1 && text[0] == '+' && text[1] != '-' ? text.substr(1) : text;
}

} // namespace

std::string trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Each separator ends one piece, so "a,,b" gives {"a", "", "b"}, "a," gives {"a", ""}, and an
// empty text gives one empty piece.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (;;) {
        const size_t at = text.find(separator);
        parts.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

// Each byte is tested on its own against the bytes of chars.
std::string withoutChars(std::string_view text, std::string_view chars) {
    std::string out;
    for (const char c : text)
        if (chars.find(c) == std::string_view::npos)
            out += c;
    return out;
}

std::optional<double> parseDouble(std::string_view text) {
    const std::string t = trimmed(text);
    const std::string_view v = withoutPlus(t);
    double value = 0;
    const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The number must fill the whole trimmed text, so "1,5" and "12abc" yield nullopt. from_chars
    // reads only a point as the decimal separator and no group separators.
    if (v.empty() || error != std::errc() || end != v.data() + v.size())
        return std::nullopt;
    return value;
}

std::optional<int> parseInt(std::string_view text) {
    const std::string t = trimmed(text);
    const std::string_view v = withoutPlus(t);
    int value = 0;
    // A value beyond int's range sets an error and also yields nullopt.
    const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (v.empty() || error != std::errc() || end != v.data() + v.size())
        return std::nullopt;
    return value;
}

// Writes one to four bytes depending on the range. For example, U+00E9 becomes 0xC3 0xA9: the lead
// byte carries the top bits and each following byte six more.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace sv::standin
