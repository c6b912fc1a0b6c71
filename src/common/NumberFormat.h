#pragma once

#include <QChar>
#include <QString>

// The two number patterns of the result texts: exactly two decimals, no
// thousands separator, the decimal separator of the user's locale.
class NumberFormat
{
public:
    // "####.00": no digit before the separator when the integral part is 0 (0.5 -> ".50").
    static QString Rate(double value);
    static QString Rate(double value, QChar decimalPoint);
    // "###0.00": at least one digit before the separator (0.5 -> "0.50").
    static QString Fixed(double value);
    static QString Fixed(double value, QChar decimalPoint);
    // The separator of the current default locale (the user's unless changed).
    static QChar LocaleDecimalPoint();
};
