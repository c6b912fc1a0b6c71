#include "platform/SingleInstance.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(SingleInstance, OnlyOneHolderUntilItGoes)
{
    QTemporaryDir runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());

    auto first = std::make_unique<SingleInstance>(QStringLiteral("Kestrova Test"));
    EXPECT_TRUE(first->LockPath().startsWith(runtime.path()));
    ASSERT_TRUE(first->TryAcquire());
    EXPECT_TRUE(first->TryAcquire()); // holding it already

    // Another process is refused while we hold it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance other(QStringLiteral("Kestrova Test"));
        _exit(other.TryAcquire() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    SingleInstance second(QStringLiteral("Kestrova Test"));
    EXPECT_FALSE(second.TryAcquire());
    first.reset();
    EXPECT_TRUE(second.TryAcquire());

    qputenv("XDG_RUNTIME_DIR", saved);
}
