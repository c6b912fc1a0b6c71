/*
 * Checks InfoPanel's rotation of five information pages: each OdswiezInfo call shows the page
 * InfoPage names and then advances it, wrapping from 4 to 0, with a header picture, five component
 * pictures and four text lines built from the ComputerSummary. Read finds what the panel shows
 * through its children's object names, so those names are part of what is tested. Hovering a
 * component picture jumps to its page, asks once for the timer to stop and latches until
 * ResetHover; the next tick continues after the hovered page. Each test is skipped when
 * EnsureGuiApp reports no display.
 */
#include "PlainPicture.h"
#include "support/GuiTestApp.h"

#include "sysinfo/InfoPanel.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{

// Field order follows the pages below: processor, memory, graphics, first and second disk, system.
// The memory string keeps its trailing space, which page 2 shows unchanged after its prefix.
ComputerSummary Summary(const QString& disk1, const QString& disk2)
{
    return {QStringLiteral("AMD Ryzen 5 5600X 6-Core Processor"),
            QStringLiteral("32000 MB "),
            QStringLiteral("NVIDIA Corporation GeForce GTX 1060 6GB"),
            disk1,
            disk2,
            QStringLiteral("Debian GNU/Linux 12 (bookworm)")};
}

struct Shown {
    int header;
    std::array<int, 5> components;
    QString lines[4];
};

Shown Read(InfoPanel& panel)
{
    // Each lookup below expects a child of exactly that name and type.
    Shown s{};
    s.header = panel.findChild<PictureButton*>(QStringLiteral("HeaderInfoImg"))->Picture();
    const char* names[] = {"CompInfoImg", "CpuInfoImg", "RamInfoImg", "GpuInfoImg", "HddInfoImg"};
    for (int i = 0; i < 5; ++i)
        s.components[i] = panel.findChild<PictureButton*>(QString::fromLatin1(names[i]))->Picture();
    for (int i = 0; i < 4; ++i)
        s.lines[i] = panel.findChild<QLabel*>(QStringLiteral("InfoLbl%1").arg(i + 1))->text();
    return s;
}

void MoveOver(QWidget* widget)
{
    // A buttonless move at local point (3, 3); sendEvent delivers it at once, so hover handlers
    // have run when MoveOver returns.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

TEST(InfoPanel, FivePagesInTurn)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    InfoPanel panel(PlainPicture);
    panel.SetSummary(Summary(QStringLiteral("A, B, "), QStringLiteral("C")));
    EXPECT_EQ(panel.size(), QSize(585, 430));
    ASSERT_NE(panel.findChild<PictureButton*>(QStringLiteral("SzpilkiInfoImg")), nullptr);

    // Page n shows its own component with the next entry number: computer 47 on page 0 and 46
    // elsewhere, processor 49 on page 1 and 48 elsewhere, and so on.
    const struct {
        int header;
        std::array<int, 5> components;
        const char* line1;
        const char* line2;
        const char* line3;
        const char* line4;
    } pages[] = {
        {56,
         {47, 48, 50, 52, 54},
         "Urządzenie elektroniczne służące do cyfrowego przetwarzania danych,",
         "zawierające system operacyjny oraz poszczególne podzespoły.",
         "Debian GNU/Linux 12 (bookworm)",
         ""},
        {57,
         {46, 49, 50, 52, 54},
         "Układ elektroniczny, który pobiera dane z pamięci operacyjnej RAM,",
         "interpretuje je, a następnie wykonuje jako rozkazy. Twój procesor to:",
         "AMD Ryzen 5 5600X 6-Core Processor",
         ""},
        {58,
         {46, 48, 51, 52, 54},
         "Układ elektroniczny, który przechowuje aktualnie wykonywane przez procesor",
         "programy, dane oraz wyniki wykonywania programów. Twoja pamięć RAM to:",
         "Pamięć operacyjna o pojemności: 32000 MB ",
         ""},
        {59,
         {46, 48, 50, 53, 54},
         "Układ elektroniczny, który odpowiada za przetwarzanie obrazów. Posiada on",
         "swój procesor oraz pamięć RAM. Twoja karta graficzna to:",
         "NVIDIA Corporation GeForce GTX 1060 6GB",
         ""},
        {60,
         {46, 48, 50, 52, 55},
         "Urządzenie służące do magazynowania danych w postaci binarnej. Składa się",
         "z elementów magazynujących oraz elektroniki. Twoje dyski to:",
         "A, B, ",
         "C"},
    };
    // Twice round: the page wraps from 4 back to 0.
    for (int round = 0; round < 2; ++round) {
        for (int page = 0; page < 5; ++page) {
            EXPECT_EQ(panel.InfoPage(), page);
            // Shows page InfoPage and then advances it.
            panel.OdswiezInfo();
            const Shown s = Read(panel);
            EXPECT_EQ(s.header, pages[page].header) << page;
            EXPECT_EQ(s.components, pages[page].components) << page;
            EXPECT_EQ(s.lines[0], QString::fromUtf8(pages[page].line1)) << page;
            EXPECT_EQ(s.lines[1], QString::fromUtf8(pages[page].line2)) << page;
            EXPECT_EQ(s.lines[2], QString::fromUtf8(pages[page].line3)) << page;
            EXPECT_EQ(s.lines[3], QString::fromUtf8(pages[page].line4)) << page;
        }
    }
}

TEST(InfoPanel, OneDiskLeavesTheFourthLineEmpty)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    InfoPanel panel(PlainPicture);
    // An empty second disk leaves the fourth line empty.
    panel.SetSummary(Summary(QStringLiteral("Samsung SSD 980 PRO 1TB"), QString()));
    panel.SetInfoPage(4);
    panel.OdswiezInfo();
    const Shown s = Read(panel);
    EXPECT_EQ(s.lines[2], QStringLiteral("Samsung SSD 980 PRO 1TB"));
    EXPECT_TRUE(s.lines[3].isEmpty());
    // Showing the last page wraps the next page to 0.
    EXPECT_EQ(panel.InfoPage(), 0);
}

TEST(InfoPanel, HoverTakesOverUntilTheBackground)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    InfoPanel panel(PlainPicture);
    panel.SetSummary(Summary(QStringLiteral("A"), QString()));
    QSignalSpy stop(&panel, &InfoPanel::infoTimerStopRequested);
    QSignalSpy background(&panel, &InfoPanel::backgroundMouseMoved);
    // After this tick InfoPage is 1.
    panel.OdswiezInfo(); // page 0 by the timer

    MoveOver(panel.findChild<PictureButton*>(QStringLiteral("RamInfoImg")));
    // The RAM picture jumps to page 2 with header 58.
    EXPECT_EQ(panel.ShownPage(), 2);
    EXPECT_EQ(Read(panel).header, 58);
    EXPECT_EQ(stop.count(), 1);
    EXPECT_TRUE(panel.HoverLatched());

    // Still latched: another picture changes nothing and advances nothing.
    MoveOver(panel.findChild<PictureButton*>(QStringLiteral("CpuInfoImg")));
    MoveOver(panel.findChild<PictureButton*>(QStringLiteral("RamInfoImg")));
    EXPECT_EQ(panel.ShownPage(), 2);
    // InfoPage is 3, the page after the hovered one rather than the 1 the tick left, and the latch
    // kept the later moves from changing it.
    EXPECT_EQ(panel.InfoPage(), 3);
    EXPECT_EQ(stop.count(), 1);

    // The pointer over a passive label reaches the page: the background handler runs.
    QLabel* text = panel.findChild<QLabel*>(QStringLiteral("InfoLbl1"));
    // The label does not catch the pointer, so a move there is delivered to the panel itself.
    EXPECT_EQ(panel.childAt(text->geometry().center()), nullptr);
    MoveOver(&panel);
    EXPECT_EQ(background.count(), 1);
    // ResetHover clears the latch that the hover set.
    panel.ResetHover();
    EXPECT_FALSE(panel.HoverLatched());

    // The timer's next tick goes on from the page after the hovered one.
    panel.OdswiezInfo();
    // Continues from page 3, after the hovered page 2.
    EXPECT_EQ(panel.ShownPage(), 3);
    EXPECT_EQ(Read(panel).header, 59);

    // The same handler through its published name.
    panel.HddInfoImgMouseMove();
    EXPECT_EQ(panel.ShownPage(), 4);
    // With the latch cleared, hovering asks again for the timer to stop.
    EXPECT_EQ(stop.count(), 2);
}
