#include "hdd/TerminationSignal.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

// Every signal that ends hdd in its normal use (a stop, Ctrl+C, the end of
// the session) reaches the clean-up on the GUI thread instead of killing it.
TEST(TerminationSignal, EndingSignalsArriveAsReceived)
{
    int argc = 1;
    char name[] = "hdd_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TerminationSignal termination;
    int received = 0;
    QObject::connect(&termination, &TerminationSignal::Received, [&received](int signal) { received = signal; });
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        received = 0;
        ASSERT_EQ(::raise(signal), 0);
        QElapsedTimer waited;
        waited.start();
        while (received == 0 && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        EXPECT_EQ(received, signal);
    }
}
