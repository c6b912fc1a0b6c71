#pragma once

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

// What a timed test reports: its time as "N ms" in the slot's detail and the
// time rule's score for it, expected(N) for a time above 0 and the small
// fallback (1..4) for 0 ms, where the rule's quotient has no value. Returns N,
// or -1 (after a failure) when the detail is no time.
inline std::int64_t ExpectTimeScore(const QString& detail, std::int32_t score,
                                    const std::function<std::int64_t(std::int64_t)>& expected)
{
    static const QRegularExpression time(QStringLiteral("^(\\d+) ms$"));
    const QRegularExpressionMatch match = time.match(detail);
    if (!match.hasMatch()) {
        ADD_FAILURE() << "no time in the detail: " << detail.toStdString();
        return -1;
    }
    const std::int64_t elapsed = match.captured(1).toLongLong();
    if (elapsed > 0) {
        EXPECT_EQ(score, expected(elapsed)) << elapsed << " ms";
    } else {
        EXPECT_GE(score, 1);
        EXPECT_LE(score, 4);
    }
    return elapsed;
}
