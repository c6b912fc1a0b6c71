#include "skin/PictureButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The page a button sits on: notes the presses, releases and moves that the
// button passed on to it.
class Page : public QWidget
{
public:
    // Pages follow the pointer, as the program's do.
    Page() { setMouseTracking(true); }

    std::vector<QEvent::Type> seen;

protected:
    void mousePressEvent(QMouseEvent* event) override { Note(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { Note(event); }
    void mouseMoveEvent(QMouseEvent* event) override { Note(event); }

private:
    void Note(QMouseEvent* event)
    {
        seen.push_back(event->type());
        event->accept();
    }
};

void Send(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

struct Signals {
    explicit Signals(PictureButton* button)
        : pressed(button, &PictureButton::pressed), clicked(button, &PictureButton::clicked),
          hovered(button, &PictureButton::hovered), hoveredWhileLocked(button, &PictureButton::hoveredWhileLocked)
    {
    }
    QSignalSpy pressed;
    QSignalSpy clicked;
    QSignalSpy hovered;
    QSignalSpy hoveredWhileLocked;
};

} // namespace

TEST(PictureButton, ShowsTheEntryItIsSetTo)
{
    std::vector<int> asked;
    Page page;
    PictureButton button(
        QStringLiteral("KopiujBtn"), QRect(10, 20, 40, 30),
        [&asked](int entry) {
            asked.push_back(entry);
            QPixmap picture(4, 4);
            picture.fill(QColor::fromHsv(entry * 40, 255, 255));
            return picture;
        },
        &page);
    EXPECT_EQ(button.objectName(), QStringLiteral("KopiujBtn"));
    EXPECT_EQ(button.geometry(), QRect(10, 20, 40, 30));
    EXPECT_EQ(button.Picture(), -1);

    button.SetPicture(3);
    button.SetPicture(5);
    // The pointer moving over a button sets its picture again and again: the
    // same entry is not drawn anew.
    button.SetPicture(5);
    EXPECT_EQ(button.Picture(), 5);
    EXPECT_EQ(asked, (std::vector<int>{3, 5}));
    // The picture is stretched over the whole button, its far corner included.
    const QImage shown = button.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(40, 30));
    EXPECT_EQ(shown.pixel(0, 0), QColor::fromHsv(5 * 40, 255, 255).rgb());
    EXPECT_EQ(shown.pixel(39, 29), QColor::fromHsv(5 * 40, 255, 255).rgb());
}

// A usable button keeps every event of the pointer to itself, so a press on
// it never reaches the page (where it would drag the window); only a left
// press released over the button clicks. A locked one is background: the page
// gets everything and the button says nothing but that the pointer crossed it.
TEST(PictureButton, PressesReleasesAndMovesUsableAndLocked)
{
    using E = QEvent::Type;
    const QPoint inside(5, 5), outside(60, 5);
    const struct Case {
        const char* what;
        bool locked;
        Qt::MouseButton button;
        QPoint releasedAt;
        int pressed;
        int clicked;
        std::vector<E> page;
    } cases[] = {
        {"left click", false, Qt::LeftButton, inside, 1, 1, {}},
        {"left press, released off the button", false, Qt::LeftButton, outside, 1, 0, {}},
        {"right click", false, Qt::RightButton, inside, 0, 0, {}},
        {"middle click", false, Qt::MiddleButton, inside, 0, 0, {}},
        {"locked, left click", true, Qt::LeftButton, inside, 0, 0, {E::MouseButtonPress, E::MouseButtonRelease}},
        {"locked, right click", true, Qt::RightButton, inside, 0, 0, {E::MouseButtonPress, E::MouseButtonRelease}},
    };
    for (const Case& c : cases) {
        Page page;
        page.resize(100, 50);
        PictureButton button(QStringLiteral("Btn"), QRect(0, 0, 40, 30), {}, &page);
        button.SetLocked(c.locked);
        Signals spy(&button);
        Send(&button, E::MouseButtonPress, c.button, inside);
        Send(&button, E::MouseButtonRelease, c.button, c.releasedAt);
        EXPECT_EQ(spy.pressed.count(), c.pressed) << c.what;
        EXPECT_EQ(spy.clicked.count(), c.clicked) << c.what;
        EXPECT_EQ(page.seen, c.page) << c.what;
        EXPECT_EQ(spy.hovered.count() + spy.hoveredWhileLocked.count(), 0) << c.what;
    }
}

TEST(PictureButton, ReleaseWithoutItsOwnPressClicksNothing)
{
    Page page;
    PictureButton button(QStringLiteral("Btn"), QRect(0, 0, 40, 30), {}, &page);
    Signals spy(&button);
    Send(&button, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
    // Locked between press and release: the release is the background's.
    Send(&button, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    button.SetLocked(true);
    Send(&button, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
    button.SetLocked(false);
    Send(&button, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(spy.pressed.count(), 1);
    EXPECT_EQ(spy.clicked.count(), 0);
    EXPECT_EQ(page.seen, std::vector<QEvent::Type>{QEvent::MouseButtonRelease});
}

TEST(PictureButton, PointerOverUsableAndLockedButton)
{
    Page page;
    PictureButton button(QStringLiteral("Btn"), QRect(0, 0, 40, 30), {}, &page);
    Signals spy(&button);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    Send(&button, QEvent::MouseMove, Qt::NoButton, QPoint(5, 5));
    EXPECT_EQ(spy.hovered.count(), 1);
    EXPECT_TRUE(page.seen.empty());

    button.SetLocked(true);
    EXPECT_TRUE(button.Locked());
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    Send(&button, QEvent::MouseMove, Qt::NoButton, QPoint(5, 5));
    EXPECT_EQ(spy.hovered.count(), 1);
    EXPECT_EQ(spy.hoveredWhileLocked.count(), 1);
    EXPECT_EQ(page.seen, std::vector<QEvent::Type>{QEvent::MouseMove});

    button.SetLocked(false);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}
