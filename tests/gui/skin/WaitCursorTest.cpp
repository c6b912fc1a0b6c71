#include "skin/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace
{

// The shape over every window, or -1 with none set.
int Shown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}

} // namespace

TEST(WaitCursor, ShownWhileAGuardLivesAndGuardsNest)
{
    ASSERT_EQ(Shown(), -1);
    {
        const WaitCursor outer;
        EXPECT_EQ(Shown(), Qt::WaitCursor);
        {
            const WaitCursor inner;
            EXPECT_EQ(Shown(), Qt::WaitCursor);
        }
        // The inner guard took back only its own.
        EXPECT_EQ(Shown(), Qt::WaitCursor);
    }
    EXPECT_EQ(Shown(), -1);

    // A cursor somebody else set before is back once the guard ends.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    {
        const WaitCursor waiting;
        EXPECT_EQ(Shown(), Qt::WaitCursor);
    }
    EXPECT_EQ(Shown(), Qt::BusyCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(Shown(), -1);
}
