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

XFileTokenizer::XFileTokenizer(std::string_view text) : m_text(text) {}

void XFileTokenizer::SkipSeparators()
{
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos];
        if (c == '#' || (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/')) {
            while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                ++m_pos;
        } else if (Separates(c)) {
            if (c == '\n')
                ++m_line;
            ++m_pos;
        } else {
            return;
        }
    }
}

XFileTokenizer::Token XFileTokenizer::Scan()
{
    SkipSeparators();
    m_scanLine = m_line; // where the token starts
    if (m_pos >= m_text.size())
        return {Kind::End, {}};
    const char c = m_text[m_pos];
    if (c == '{' || c == '}') {
        ++m_pos;
        return {c == '{' ? Kind::Open : Kind::Close, m_text.substr(m_pos - 1, 1)};
    }
    if (c == '"') {
        const std::size_t start = ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != '"') {
            if (m_text[m_pos] == '\n')
                ++m_line;
            ++m_pos;
        }
        if (m_pos >= m_text.size()) {
            m_tokenLine = m_scanLine;
            Fail(QStringLiteral("a string is not closed"));
        }
        ++m_pos;
        return {Kind::String, m_text.substr(start, m_pos - 1 - start)};
    }
    const std::size_t start = m_pos;
    while (m_pos < m_text.size()) {
        const char w = m_text[m_pos];
        // "#" opens a comment only where a word could start: inside one it is
        // a character, so "1.#QNAN" is refused as a number, not read as "1.".
        if (Separates(w) || w == '{' || w == '}' || w == '"' ||
            (w == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/'))
            break;
        ++m_pos;
    }
    return {Kind::Word, m_text.substr(start, m_pos - start)};
}

const XFileTokenizer::Token& XFileTokenizer::Peek()
{
    if (!m_hasPeeked) {
        m_peeked = Scan();
        m_peekedLine = m_scanLine;
        m_hasPeeked = true;
    }
    return m_peeked;
}

XFileTokenizer::Token XFileTokenizer::Next()
{
    if (m_hasPeeked) {
        m_hasPeeked = false;
        m_tokenLine = m_peekedLine;
        return m_peeked;
    }
    Token token = Scan();
    m_tokenLine = m_scanLine;
    return token;
}

float XFileTokenizer::Float()
{
    const Token token = Next();
    std::string_view text = token.text;
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    float value = 0.0f;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (token.kind != Kind::Word || text.empty() || status != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        Fail(QStringLiteral("a number expected"));
    return value;
}

std::uint32_t XFileTokenizer::UInt()
{
    const Token token = Next();
    std::uint32_t value = 0;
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
    const std::size_t left = m_text.size() - m_pos; // nothing is peeked after UInt()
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
    for (int depth = 1; depth > 0;) {
        switch (Next().kind) {
        case Kind::Open:
            ++depth;
            break;
        case Kind::Close:
            --depth;
            break;
        case Kind::End:
            Fail(QStringLiteral("an object is not closed"));
        default:
            break;
        }
    }
}

void XFileTokenizer::Fail(const QString& reason) const
{
    throw Error{QStringLiteral("%1 (line %2)").arg(reason).arg(m_tokenLine)};
}

} // namespace kit
