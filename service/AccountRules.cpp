/*
 * Checks registration input: well-formed UTF-8, length in code points, an '@' in the e-mail, a
 * case-folded key for comparing e-mails, and whether a password survives a Windows-1250 round
 * trip. AcceptableRegistration runs ValidUtf8 before Characters, whose count is only right on
 * well-formed text.
 */
#include "service/AccountRules.h"

#include "common/Windows1250.h"

#include <QString>

// Counts every byte that is not a continuation byte 10xxxxxx: "zó" is 3 bytes but 2 characters.
size_t AccountRules::Characters(const std::string& utf8)
{
    size_t count = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) // continuation bytes belong to the character before
            ++count;
    return count;
}

bool AccountRules::AcceptableRegistration(const std::string& email, const std::string& password)
{
    return ValidUtf8(email) && ValidUtf8(password) && !email.empty() && Characters(email) <= kMaxEmailCharacters &&
           email.find('@') != std::string::npos && !password.empty() && Characters(password) <= kMaxPasswordCharacters;
}

std::string AccountRules::EmailKey(const std::string& email)
{
    return QString::fromUtf8(email.data(), static_cast<qsizetype>(email.size())).toCaseFolded().toStdString();
}

bool AccountRules::ValidUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 are left out because every two-byte form using them is overlong; 80–BF as a
        // lead byte, and F5–FF, fall to the else branch.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else {
            return false;
        }
        // Fewer bytes left than the lead byte announces means the text ends mid-character.
        if (text.size() - i < length)
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        // Rejects overlong forms, surrogates and code points past U+10FFFF: E0 80 80 decodes to 0,
        // below 0x800, and F4 90 80 80 decodes to 0x110000.
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool AccountRules::TypableInProgram(const std::string& password)
{
    const QString text = QString::fromUtf8(password.data(), static_cast<qsizetype>(password.size()));
    // A character lost in encoding comes back different, so the comparison fails.
    return Windows1250::Decode(Windows1250::Encode(text)) == text;
}
