/*
 * Checks on the screen that message boxes from Dialogs are wide enough for their caption, and that
 * the address box lets its text be selected and copied. Each check arms a zero-delay timer, turns
 * unattended mode off, shows the box and then turns unattended mode back on. The timer fires
 * inside the box's modal loop, inspects the active modal widget, and then closes it or clicks one
 * of its buttons.
 */
#include "app/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// Shows a box through Dialogs and reports how wide it was on the screen.
template <typename Show> int ShownWidth(Show show)
{
    // Stays -1 if no modal widget is active when the timer fires, so a box that never appeared
    // fails the width checks.
    int width = -1;
    QTimer::singleShot(0, [&width] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr)
            return;
        width = box->width();
        box->close();
    });
    // Unattended mode is off only around show, because the test main turns it on for every other
    // test.
    Dialogs::SetUnattended(false);
    show();
    Dialogs::SetUnattended(true);
    return width;
}

TEST(DialogsTest, MessageBoxesLeaveRoomForTheirCaption)
{
    const QString caption = QStringLiteral("Kestrova Test — błąd połączenia z serwerem wyników");
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    // The caption and at least the close, maximise and minimise buttons.
    const int needed = QFontMetrics(title).horizontalAdvance(caption) + 3 * 24;
    EXPECT_GE(Dialogs::CaptionWidth(caption), needed);

    const int told = ShownWidth([&] { Dialogs::Tell(nullptr, caption, QStringLiteral("Brak.")); });
    EXPECT_GE(told, Dialogs::CaptionWidth(caption));
    const int asked = ShownWidth([&] { Dialogs::Ask(nullptr, caption, QStringLiteral("Dalej?")); });
    EXPECT_GE(asked, Dialogs::CaptionWidth(caption));
    // A long text still sets the width itself.
    const QString text(120, u'x');
    const int wide = ShownWidth([&] { Dialogs::Tell(nullptr, QStringLiteral("K"), text); });
    // 120 characters must be at least as wide as 60 of them, so here the text, not the short
    // caption, sets the width.
    EXPECT_GE(wide, QFontMetrics(QApplication::font()).horizontalAdvance(QString(60, u'x')));
}

TEST(DialogsTest, AddressWithoutABrowserCanBeSelectedAndCopied)
{
    const QString address = QStringLiteral("https://kestrova.pl/api/gateway/results/31/ab12");
    // Puts other text on the clipboard first, so the final check proves the copy button wrote the
    // address.
    QApplication::clipboard()->setText(QStringLiteral("przedtem"));
    QString text;
    Qt::TextInteractionFlags flags;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        text = box->text();
        flags = box->textInteractionFlags();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Kopiuj adres"))
                button->click();
    });
    Dialogs::SetUnattended(false);
    Dialogs::ShowAddress(nullptr, address);
    Dialogs::SetUnattended(true);
    EXPECT_EQ(text, QStringLiteral("Nie udało się uruchomić przeglądarki internetowej. Otwórz ten adres samodzielnie:\n\n") +
                        address);
    EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByMouse));
    EXPECT_EQ(QApplication::clipboard()->text(), address);
}

} // namespace
