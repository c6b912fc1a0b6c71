#pragma once

#include <charconv>
#include <optional>
#include <string_view>

// The number that text is, whole: no spaces, no '+', no sign at all for an
// unsigned type, nothing after the digits; nothing when it overflows T.
template <class T> std::optional<T> WholeNumber(std::string_view text, int base = 10)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value, base);
    if (ec != std::errc() || stop != end)
        return std::nullopt;
    return value;
}
