#pragma once

// Date and time formats between the Windows locale's pictures ("M/d/yyyy", "h:mm:ss tt") and Qt's
// pattern letters ("M/d/yyyy", "h:mm:ss AP"), in plain C++ for the Win32 programs and the Qt ones.
// Quoted text ('at', with '' for a quote) means the same in both and crosses unchanged.
#include <cstddef>
#include <string>
#include <string_view>

namespace sv::capture {

namespace detail {

[[nodiscard]] constexpr bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

[[nodiscard]] inline std::size_t runLength(std::string_view text, std::size_t i) {
    std::size_t n = 1;
    while (i + n < text.size() && text[i + n] == text[i])
        ++n;
    return n;
}

// Copies the quoted text at `i` (opening quote included, closing one when there is one).
inline void copyQuoted(std::string_view text, std::size_t& i, std::string& out) {
    const std::size_t end = text.find('\'', i + 1);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end + 1;
    out.append(text.substr(i, stop - i));
    i = stop;
}

// Appends a letter that the target reads as no field, quoted so that it stays a letter.
inline void appendLiteralLetters(std::string_view letters, std::string& out) {
    out += '\'';
    out.append(letters);
    out += '\'';
}

} // namespace detail

// A Windows picture in Qt's letters: d M (up to 4), y (yy or yyyy), h H m s (up to 2) are alike;
// "tt" and "t" become "AP" and "A"; the era ("g", "gg") is left out with one blank beside it; other
// letters, which Windows writes as they are, are quoted.
[[nodiscard]] inline std::string qtPatternOfPicture(std::string_view picture) {
    std::string out;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'') {
            detail::copyQuoted(picture, i, out);
            continue;
        }
        const std::size_t n = detail::runLength(picture, i);
        switch (c) {
        case 'd':
        case 'M':
            out.append(n < 4 ? n : 4, c);
            break;
        case 'y':
            out += n <= 2 ? "yy" : "yyyy";
            break;
        case 'h':
        case 'H':
        case 'm':
        case 's':
            out.append(n < 2 ? n : 2, c);
            break;
        case 't':
            out += n == 1 ? "A" : "AP";
            break;
        case 'g':
            // "gg yyyy" and "yyyy gg": the blank belongs to the era.
            if (i + n < picture.size() && picture[i + n] == ' ')
                ++i;
            else if (!out.empty() && out.back() == ' ')
                out.pop_back();
            break;
        default:
            if (detail::isAsciiLetter(c))
                detail::appendLiteralLetters(picture.substr(i, n), out);
            else
                out.append(picture.substr(i, n));
        }
        i += n;
    }
    return out;
}

// A Qt pattern as a Windows picture, for writing a format into the Windows locale: "AP", "ap", "A"
// and "a" become "tt" or "t" (Windows has no upper or lower case of its own), "yy" and "yyyy" and
// the fields of both stay; fields Windows lacks (z, t) are left out and other letters quoted.
[[nodiscard]] inline std::string pictureOfQtPattern(std::string_view pattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            detail::copyQuoted(pattern, i, out);
            continue;
        }
        if (c == 'a' || c == 'A') {
            const bool pair = i + 1 < pattern.size() && (pattern[i + 1] == 'p' || pattern[i + 1] == 'P');
            out += pair ? "tt" : "t";
            i += pair ? 2 : 1;
            continue;
        }
        const std::size_t n = detail::runLength(pattern, i);
        switch (c) {
        case 'd':
        case 'M':
        case 'y':
        case 'h':
        case 'H':
        case 'm':
        case 's':
            out.append(pattern.substr(i, n));
            break;
        case 'z':
        case 't':
            break;
        default:
            if (detail::isAsciiLetter(c))
                detail::appendLiteralLetters(pattern.substr(i, n), out);
            else
                out.append(pattern.substr(i, n));
        }
        i += n;
    }
    return out;
}

} // namespace sv::capture
