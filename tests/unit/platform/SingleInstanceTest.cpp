#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(SingleInstance, OneHolderPerUserWhateverTheEnvironmentSays)
{
    // A name of this test's own, so that a real program of this user running
    // meanwhile neither disturbs nor is disturbed.
    const QString name = QStringLiteral("kestrova-lock-test-%1").arg(::getpid());
    auto first = std::make_unique<SingleInstance>(name);
    // The lock file goes whether the test passes or an assertion ends it.
    const auto removeLock = qScopeGuard([path = first->LockPath()] { QFile::remove(path); });
    EXPECT_EQ(first->LockPath(), QStringLiteral("/tmp/kestrova-%1/%2.lock").arg(::getuid()).arg(name));
    ASSERT_EQ(first->Acquire(), SingleInstance::Result::Acquired) << first->Error().toStdString();
    EXPECT_TRUE(first->TryAcquire()); // holding it already

    // Other processes of the user are refused while we hold it, also when
    // started with other runtime and temporary folders, or without them.
    QTemporaryDir elsewhere;
    const QByteArray other = elsewhere.path().toLocal8Bit();
    struct Case {
        const char* what;
        const char* runtime; // nullptr: unset
        const char* temporary;
    } const cases[] = {
        {"same environment", std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR")},
        {"another runtime folder", other.constData(), std::getenv("TMPDIR")},
        {"another runtime and temporary folder", other.constData(), other.constData()},
        {"no runtime folder", nullptr, std::getenv("TMPDIR")},
        {"no runtime folder, another temporary one", nullptr, other.constData()},
    };
    for (const Case& c : cases) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const auto set = [](const char* variable, const char* value) {
                value ? ::setenv(variable, value, 1) : ::unsetenv(variable);
            };
            set("XDG_RUNTIME_DIR", c.runtime);
            set("TMPDIR", c.temporary);
            SingleInstance again(name);
            _exit(static_cast<int>(again.Acquire()));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(SingleInstance::Result::HeldElsewhere)) << c.what;
    }

    SingleInstance second(name);
    EXPECT_FALSE(second.TryAcquire());
    first.reset();
    EXPECT_TRUE(second.TryAcquire());
}

TEST(SingleInstance, OnlyAPrivateFolderOfOurOwnIsUsed)
{
    QTemporaryDir temporary;
    const QString folder = temporary.filePath(QStringLiteral("kestrova-%1").arg(::getuid()));
    const QByteArray native = QFile::encodeName(folder);

    // Made by us: a folder of ours with mode 0700.
    {
        SingleInstance instance(QStringLiteral("Kestrova Test"), folder);
        EXPECT_EQ(instance.Acquire(), SingleInstance::Result::Acquired) << instance.Error().toStdString();
        EXPECT_EQ(instance.LockPath(), folder + QStringLiteral("/Kestrova Test.lock"));
        struct stat info {
        };
        ASSERT_EQ(::lstat(native.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_EQ(info.st_uid, ::getuid());
    }

    // Made first by someone else, or open to others: refused, naming the folder.
    const auto refused = [&](const char* what) {
        SingleInstance instance(QStringLiteral("Kestrova Test"), folder);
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
}
