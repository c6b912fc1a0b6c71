/*
 * Splits the text into tokens and reads typed values from them. SkipSeparators drops separators
 * and comments while counting newlines, Scan cuts the next brace, quoted string or word, and Peek
 * and Next add one token of lookahead on top of it. Float, UInt, String, Count and Expect each
 * take one token through Next and call Fail on a mismatch. Fail throws Error stamped with
 * tokenLine_, which Peek and Next keep pointing at the start line of the token last taken.
 */
#include "bench/gfx3d/kit/XFileTokenizer.h"

#include <charconv>
#include <cmath>

namespace kit
{

namespace
{

bool Separates(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';';
}

} // namespace

XFileTokenizer::XFileTokenizer(std::string_view text) : text_(text) {}

void XFileTokenizer::SkipSeparators()
{
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        // A comment is only recognised here, between tokens; the inner loop stops on the newline
        // so that the next pass counts it in line_.
        if (c == '#' || (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/')) {
            while (pos_ < text_.size() && text_[pos_] != '\n')
                ++pos_;
        } else if (Separates(c)) {
            if (c == '\n')
                ++line_;
            ++pos_;
        } else {
            return;
        }
    }
}

XFileTokenizer::Token XFileTokenizer::Scan()
{
    SkipSeparators();
    scanLine_ = line_; // where the token starts
    if (pos_ >= text_.size())
        return {Kind::End, {}};
    const char c = text_[pos_];
    if (c == '{' || c == '}') {
        ++pos_;
        return {c == '{' ? Kind::Open : Kind::Close, text_.substr(pos_ - 1, 1)};
    }
    if (c == '"') {
        const std::size_t start = ++pos_;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            if (text_[pos_] == '\n')
                ++line_;
            ++pos_;
        }
        // The error names the line where the string opened, since line_ has already moved past any
        // newlines inside it.
        if (pos_ >= text_.size()) {
            tokenLine_ = scanLine_;
            Fail(QStringLiteral("a string is not closed"));
        }
        // Steps over the closing quote; the length leaves out both quotes, e.g. "ab" at offset 0
        // gives start 1, pos_ 4, length 2.
        ++pos_;
        return {Kind::String, text_.substr(start, pos_ - 1 - start)};
    }
    const std::size_t start = pos_;
    while (pos_ < text_.size()) {
        const char w = text_[pos_];
        // "#" opens a comment only where a word could start: inside one it is
        // a character, so "1.#QNAN" is refused as a number, not read as "1.".
        if (Separates(w) || w == '{' || w == '}' || w == '"' ||
            (w == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/'))
            break;
        ++pos_;
    }
    return {Kind::Word, text_.substr(start, pos_ - start)};
}

const XFileTokenizer::Token& XFileTokenizer::Peek()
{
    if (!hasPeeked_) {
        // scanLine_ is saved now because a later Scan would overwrite it before the peeked token
        // is taken.
        peeked_ = Scan();
        peekedLine_ = scanLine_;
        hasPeeked_ = true;
    }
    return peeked_;
}

XFileTokenizer::Token XFileTokenizer::Next()
{
    if (hasPeeked_) {
        hasPeeked_ = false;
        // After a Peek, errors point at the peeked token's own line, not at wherever scanning has
        // since reached.
        tokenLine_ = peekedLine_;
        return peeked_;
    }
    Token token = Scan();
    tokenLine_ = scanLine_;
    return token;
}

float XFileTokenizer::Float()
{
    const Token token = Next();
    std::string_view text = token.text;
    // from_chars does not accept a leading "+", so it is dropped here; a lone "+" is then empty
    // and refused.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    float value = 0.0f;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The kind is checked after parsing, so a quoted "1" is refused. So are a partial read such as
    // "1.5x" and values outside float range.
    if (token.kind != Kind::Word || text.empty() || status != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        Fail(QStringLiteral("a number expected"));
    return value;
}

std::uint32_t XFileTokenizer::UInt()
{
    const Token token = Next();
    std::uint32_t value = 0;
    // No "+" is stripped here, so "+3" is refused, as are "-1" and anything above 4294967295.
    const auto [end, status] = std::from_chars(token.text.data(), token.text.data() + token.text.size(), value);
    if (token.kind != Kind::Word || token.text.empty() || status != std::errc() ||
        end != token.text.data() + token.text.size())
        Fail(QStringLiteral("a whole number expected"));
    return value;
}

QString XFileTokenizer::String()
{
    const Token token = Next();
    if (token.kind != Kind::String)
        Fail(QStringLiteral("a string expected"));
    return QString::fromUtf8(token.text.data(), static_cast<qsizetype>(token.text.size()));
}

std::uint32_t XFileTokenizer::Count(std::size_t wordsPerItem)
{
    const std::uint32_t count = UInt();
    // Words are at least one character with a separator between them.
    const std::size_t left = text_.size() - pos_; // nothing is peeked after UInt()
    // n one-character words need 2n − 1 characters, e.g. a count of 3 with 2 words per item needs
    // 11; with 10 left, 12 > 11 refuses it.
    if (static_cast<std::uint64_t>(count) * wordsPerItem * 2 > left + 1)
        Fail(QStringLiteral("a count of %1 is more than the rest of the file holds").arg(count));
    return count;
}

void XFileTokenizer::Expect(Kind kind)
{
    if (Next().kind != kind)
        Fail(kind == Kind::Open ? QStringLiteral("\"{\" expected") : QStringLiteral("\"}\" expected"));
}

void XFileTokenizer::SkipBody()
{
    // Depth starts at 1 because the caller has already taken the opening brace.
    for (int depth = 1; depth > 0;) {
        switch (Next().kind) {
        case Kind::Open:
            ++depth;
            break;
        case Kind::Close:
            --depth;
            break;
        case Kind::End:
            // Fail throws, so this case never falls through into default.
            Fail(QStringLiteral("an object is not closed"));
        default:
            break;
        }
    }
}

void XFileTokenizer::Fail(const QString& reason) const
{
    throw Error{QStringLiteral("%1 (line %2)").arg(reason).arg(tokenLine_)};
}

} // namespace kit
