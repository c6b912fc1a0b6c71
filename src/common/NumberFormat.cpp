/*
 * Rate and Fixed both go through Format with exactly two decimals and differ only in whether a
 * lone leading zero is kept; the one-argument forms take the separator from the default QLocale.
 */
#include "common/NumberFormat.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace {

QString Format(double value, QChar decimalPoint, bool leadingZero)
{
    // NaN and infinities have no fixed form; they get QString::number's text, with no separator
    // swapped in.
    if (!std::isfinite(value))
        return QString::number(value);
    // to_chars ignores the C library's locale, which Qt sets from the
    // environment: the separator is ours to put in.
    char buffer[400];
    // Writes two fixed decimals with '.' as the separator; 400 chars hold even the largest double
    // written out in full.
    const std::to_chars_result end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    QString text = QString::fromLatin1(buffer, end.ptr - buffer);
    if (!leadingZero) {
        // "####.00" has no mandatory digit before the separator.
        const qsizetype digitsStart = text.startsWith(u'-') ? 1 : 0;
        // Only a single integral digit that is 0 is dropped: 0.5 becomes ".50" and -0.25 becomes
        // "-.25", while 10.5 stays "10.50".
        if (text.indexOf(u'.') - digitsStart == 1 && text.at(digitsStart) == u'0')
            text.remove(digitsStart, 1);
    }
    // A small negative value such as -0.001 rounds to "-.00" or "-0.00"; dropping the sign keeps
    // negative zero from showing.
    if (text == QLatin1String("-.00") || text == QLatin1String("-0.00"))
        text.remove(0, 1);
    text.replace(text.indexOf(u'.'), 1, decimalPoint);
    return text;
}

} // namespace

QString NumberFormat::Rate(double value) { return Rate(value, LocaleDecimalPoint()); }
QString NumberFormat::Rate(double value, QChar decimalPoint) { return Format(value, decimalPoint, false); }
QString NumberFormat::Fixed(double value) { return Fixed(value, LocaleDecimalPoint()); }
QString NumberFormat::Fixed(double value, QChar decimalPoint) { return Format(value, decimalPoint, true); }

QChar NumberFormat::LocaleDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}
