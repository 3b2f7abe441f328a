#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers for the stand-in's plain C++ core, which the Qt stand-in and the Win32 stand-in
// share. Texts are UTF-8.
namespace sv::standin {

// Without surrounding ASCII blanks (space, tab, CR, LF, VT, FF).
[[nodiscard]] std::string trimmed(std::string_view text);
// ASCII letters lowered, everything else kept.
[[nodiscard]] std::string lowered(std::string_view text);
// Every piece between the separators, empty ones included.
[[nodiscard]] std::vector<std::string> split(std::string_view text, char separator);
[[nodiscard]] std::string join(const std::vector<std::string>& parts, std::string_view separator);
[[nodiscard]] std::string withoutChars(std::string_view text, std::string_view chars);
// The whole text as a decimal number, or nullopt (nothing else may follow it).
[[nodiscard]] std::optional<double> parseDouble(std::string_view text);
[[nodiscard]] std::optional<int> parseInt(std::string_view text);
// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

} // namespace sv::standin
