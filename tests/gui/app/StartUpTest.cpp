/*
 * Checks that preparing the application sets its name and window icon and installs Polish texts
 * for Qt's standard dialog buttons.
 */
#include "app/StartUp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{

TEST(StartUpTest, ApplicationCarriesTheIconAndQtsPolishTexts)
{
    // The icon must still be unset here, or the later non-null check would prove nothing.
    ASSERT_TRUE(QApplication::windowIcon().isNull());
    StartUp::PrepareApplication();
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Kestrova Test"));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Anuluj"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Zachowaj"));
}

} // namespace
