#include "platform/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace
{

// Runs the event loop until done() or ten seconds have passed.
template <typename Done> bool ProcessEventsUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

} // namespace

// xdg-open is a stand-in on PATH: it notes the address it was given, waits
// until the test lets it go, and ends with the status the test chose, or by
// the signal it sends itself.
TEST(Shell, OpenUrlTellsWhenXdgOpenFailsWithoutWaitingForIt)
{
    int argc = 1;
    char name[] = "platform_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("opened"));
    const QString go = bin.filePath(QStringLiteral("go"));
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\n"
                 "printf '%s\\n' \"$1\" >> \"$KESTROVA_OPENED\"\n"
                 "while [ ! -e \"$KESTROVA_GO\" ]; do /bin/sleep 0.02; done\n"
                 "case \"$KESTROVA_OPEN_STATUS\" in\n"
                 "  SIG*) kill -s \"${KESTROVA_OPEN_STATUS#SIG}\" $$ ;;\n"
                 "esac\n"
                 "exit \"$KESTROVA_OPEN_STATUS\"\n");
    opener.close();
    ASSERT_TRUE(opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner));
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    qputenv("KESTROVA_OPENED", QFile::encodeName(log));
    qputenv("KESTROVA_GO", QFile::encodeName(go));

    struct Case {
        const char* what;
        const char* status;
        bool opened;
    } const cases[] = {
        {"a browser took it", "0", true},
        {"no browser usable", "3", false},
        {"a bad call", "1", false},
        {"ended by a signal", "SIGKILL", false},
    };
    QStringList given;
    for (const Case& c : cases) {
        qputenv("KESTROVA_OPEN_STATUS", c.status);
        QFile::remove(go);
        const QString address = QStringLiteral("https://kestrova.example/wyniki/%1").arg(c.status);
        std::optional<bool> told;
        ASSERT_TRUE(Shell::OpenUrl(address, [&told](bool opened) { told = opened; })) << c.what;
        given << address;
        // Returned while xdg-open still runs; nothing is told before it ends.
        ASSERT_TRUE(ProcessEventsUntil([&] { return QFile(log).size() > 0; })) << c.what;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        EXPECT_FALSE(told.has_value()) << c.what;
        QFile(go).open(QIODevice::WriteOnly);
        ASSERT_TRUE(ProcessEventsUntil([&] { return told.has_value(); })) << c.what;
        EXPECT_EQ(*told, c.opened) << c.what;
        QFile::remove(log);
    }

    // Not web addresses: refused, and xdg-open never starts.
    for (const char* refused : {"ftp://kestrova.example/", "file:///etc/passwd", "javascript:alert(1)", "", "wyniki"})
        EXPECT_FALSE(Shell::OpenUrl(QString::fromLatin1(refused), [](bool) { FAIL() << "told"; })) << refused;
    // Nothing on PATH to start: refused at once.
    qputenv("PATH", "/nonexistent-kestrova");
    EXPECT_FALSE(Shell::OpenUrl(QStringLiteral("https://kestrova.example/"), [](bool) { FAIL() << "told"; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_FALSE(QFile::exists(log));

    qputenv("PATH", savedPath);
}
