#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kit
{

// Splits the text form of a ".x" file into words (names and numbers), strings
// and braces. Commas, semicolons, white space and comments ("#" or "//" to the
// end of the line) only separate: real files vary the separators, and where a
// value sits always follows from the counts before it. The reading methods
// throw Error for anything they cannot read, its reason ending in the line.
class XFileTokenizer
{
public:
    struct Error {
        QString reason;
    };
    enum class Kind { Word, String, Open, Close, End };
    struct Token {
        Kind kind = Kind::End;
        std::string_view text; // a string's text without its quotes
    };

    explicit XFileTokenizer(std::string_view text);

    Token Next();
    const Token& Peek();

    float Float();
    std::uint32_t UInt();
    QString String();
    // A count of items that take at least wordsPerItem words each; refused
    // when the rest of the text cannot hold that many, so that no caller
    // sizes anything by a count the file cannot back.
    std::uint32_t Count(std::size_t wordsPerItem);
    void Expect(Kind kind);
    // Skips to the brace that closes an object whose "{" is taken, nested
    // objects included.
    void SkipBody();
    [[noreturn]] void Fail(const QString& reason) const;

private:
    Token Scan();
    void SkipSeparators();

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    Token peeked_;
    bool hasPeeked_ = false;
    int peekedLine_ = 1;
    int scanLine_ = 1;  // line where the last token scanned starts
    int tokenLine_ = 1; // line of the last token taken
};

} // namespace kit
