#include "common/NumberFormat.h"

#include <QLocale>

#include <cmath>
#include <cstdio>

namespace {

QString Format(double value, QChar decimalPoint, bool leadingZero)
{
    if (!std::isfinite(value))
        return QString::number(value);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    QString text = QString::fromLatin1(buffer);
    const qsizetype dot = text.indexOf(u'.');
    if (!leadingZero) {
        // "####.00" has no mandatory digit before the separator.
        const qsizetype digitsStart = text.startsWith(u'-') ? 1 : 0;
        if (dot - digitsStart == 1 && text.at(digitsStart) == u'0')
            text.remove(digitsStart, 1);
    }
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
