#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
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

TEST(SingleInstance, WithoutARuntimeFolderOnlyAPrivateFolderOfOurOwnIsUsed)
{
    QTemporaryDir temporary;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemporary = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    const QString folder = temporary.filePath(QStringLiteral("kestrova-%1").arg(::getuid()));
    const QByteArray native = QFile::encodeName(folder);

    // Made by us: a folder of ours with mode 0700.
    {
        SingleInstance instance(QStringLiteral("Kestrova Test"));
        EXPECT_EQ(instance.Acquire(), SingleInstance::Result::Acquired) << instance.Error().toStdString();
        struct stat info {
        };
        ASSERT_EQ(::lstat(native.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_EQ(info.st_uid, ::getuid());
    }

    // Made first by someone else, or open to others: refused, naming the folder.
    const auto refused = [&](const char* what) {
        SingleInstance instance(QStringLiteral("Kestrova Test"));
        EXPECT_EQ(instance.Acquire(), SingleInstance::Result::Unusable) << what;
        EXPECT_TRUE(instance.Error().contains(u'"' + folder + u'"')) << what << instance.Error().toStdString();
    };
    ASSERT_EQ(::chmod(native.constData(), 0777), 0);
    refused("mode 0777");
    if (::getuid() == 0) {
        ASSERT_EQ(::chmod(native.constData(), 0700), 0);
        ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
        refused("another user's");
    }
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_EQ(::symlink(QFile::encodeName(temporary.path()).constData(), native.constData()), 0);
    refused("a link");

    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedTemporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemporary);
}
