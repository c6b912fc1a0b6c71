#pragma once

#include <QString>

// Qt words the most common file errors through its own (Polish) catalogue;
// every other one is the C library's text in the system's language. This
// puts the ones a saved file can meet into Polish as well.
class PolishSystemError
{
public:
    // reason in Polish when it is the C library's text for one of those
    // errors; anything else unchanged.
    static QString Of(const QString& reason);
};
