#pragma once

#include <QString>

// The system's reasons for failed file operations, in Polish whatever the
// system's language is, so that every file error the program shows or prints
// reads like the rest of it.
class PolishSystemError
{
public:
    // The reason for errno code in Polish; the C library's own text for a
    // code this program never meets with files.
    static QString Of(int code);
    // reason (a Qt error text) in Polish when it is the C library's text for
    // one of those codes; anything else unchanged.
    static QString Of(const QString& reason);
};
