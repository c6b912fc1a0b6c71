#pragma once

#include <cstddef>
#include <string>

// Limits on what a user types, counted in characters as the program's edit
// boxes count them, not in the bytes of their UTF-8 form.
class AccountRules
{
public:
    static constexpr size_t kMaxEmailCharacters = 66;
    static constexpr size_t kMaxPasswordCharacters = 32;

    // Code points of UTF-8 text.
    static size_t Characters(const std::string& utf8);
    // Well-formed UTF-8: no stray or overlong bytes, no surrogates, nothing past U+10FFFF.
    static bool ValidUtf8(const std::string& text);
    static bool AcceptableRegistration(const std::string& email, const std::string& password);
    // The program hashes passwords in Windows-1250: a character without a code there would become '?'.
    static bool TypableInProgram(const std::string& password);
    // E-mail addresses are one account whatever their letters' case: this is what they are compared by.
    static std::string EmailKey(const std::string& email);
};
