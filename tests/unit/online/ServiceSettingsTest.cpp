/*
 * Checks how ServiceSettings is built. Overridden lays the [service] section of an INI file over a
 * base, Load picks the file named by KESTROVA_CONFIG or the default one, and the address helpers
 * build URLs from BaseAddress, ServiceSalt and SiblingAddress. A file that is named but cannot be
 * used sets Problem to a message with the quoted path and leaves BaseAddress empty rather than
 * keeping the base value.
 */
#include "online/ServiceSettings.h"

#include "common/Md5Hex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/stat.h>
#include <utility>

namespace
{
// Each call overwrites the same kestrova.ini. It uses EXPECT rather than ASSERT because gtest's
// ASSERT macros only work in functions that return void.
QString WriteIni(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("kestrova.ini"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}
} // namespace

TEST(ServiceSettings, FileOverridesOnlyTheKeysItNames)
{
    QTemporaryDir dir;
    ServiceSettings base;
    base.BaseAddress = QStringLiteral("https://a.example");
    base.ClientToken = QStringLiteral("token");
    base.ServiceSalt = QStringLiteral("salt");
    base.StoreKey = QStringLiteral("store");
    base.SiblingAddress = QStringLiteral("https://b.example");

    // The key in [other] is ignored, and so is the unknown key. The trailing slash is dropped from
    // BaseAddress. StoreKey keeps its commas, quote, backslash, '=' and ';' verbatim. CaFile is
    // resolved against the folder holding the INI file.
    const QString path = WriteIni(dir, "; local service\n[other]\nServiceSalt = nope\n"
                                       "[service]\nBaseAddress = https://127.0.0.1:8443/\n"
                                       "StoreKey = a,b\"c\\d=e;f\nCaFile = certs/ca.pem\nUnknown = 1\n");
    const ServiceSettings s = ServiceSettings::Overridden(base, path);
    EXPECT_EQ(s.BaseAddress, QStringLiteral("https://127.0.0.1:8443"));
    EXPECT_EQ(s.ClientToken, QStringLiteral("token"));
    EXPECT_EQ(s.ServiceSalt, QStringLiteral("salt"));
    EXPECT_EQ(s.StoreKey, QStringLiteral("a,b\"c\\d=e;f"));
    EXPECT_EQ(s.CaFile, QDir(dir.path()).absoluteFilePath(QStringLiteral("certs/ca.pem")));
    EXPECT_EQ(s.Host(), QStringLiteral("127.0.0.1"));

    // A missing file that nobody named on purpose just leaves the base unchanged.
    const ServiceSettings missing = ServiceSettings::Overridden(base, dir.filePath(QStringLiteral("none.ini")));
    EXPECT_EQ(missing.BaseAddress, base.BaseAddress);
}

// The update tool's limits: whole numbers in range replace the defaults
// (512 MiB, ten minutes); anything else leaves them.
TEST(ServiceSettings, UpdateLimitsTakeWholeNumbersInRange)
{
    QTemporaryDir dir;
    const ServiceSettings defaults = ServiceSettings::Defaults();
    EXPECT_EQ(defaults.UpdateUnpackLimitBytes, 512LL * 1024 * 1024);
    EXPECT_EQ(defaults.UpdateDownloadLimitMs, 600000);
    struct Case {
        const char* value;
        qint64 unpackBytes;
        int downloadMs;
    };
    // The same text goes into both keys. The unpack limit accepts 1 to 1048576 MiB, and the
    // download limit accepts 1 to 86400 seconds, so 86401 is taken as MiB but not as seconds.
    // Zero, negative, fractional, unit-suffixed or empty values keep the default without setting
    // Problem.
    const Case cases[] = {
        {"1", 1024 * 1024, 1000},
        {"3", 3 * 1024 * 1024, 3000},
        {"86400", 86400LL * 1024 * 1024, 86400000},
        {"86401", 86401LL * 1024 * 1024, 600000},
        {"1048576", 1024LL * 1024 * 1024 * 1024, 600000},
        {"1048577", 512LL * 1024 * 1024, 600000},
        {"0", 512LL * 1024 * 1024, 600000},
        {"-5", 512LL * 1024 * 1024, 600000},
        {"2.5", 512LL * 1024 * 1024, 600000},
        {"10 MiB", 512LL * 1024 * 1024, 600000},
        {"", 512LL * 1024 * 1024, 600000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const QString path = WriteIni(dir, QByteArray("[service]\nUpdateUnpackLimitMiB = ") + c.value +
                                               "\nUpdateDownloadLimitSeconds = " + c.value + '\n');
        const ServiceSettings s = ServiceSettings::Overridden(defaults, path);
        EXPECT_EQ(s.UpdateUnpackLimitBytes, c.unpackBytes);
        EXPECT_EQ(s.UpdateDownloadLimitMs, c.downloadMs);
        EXPECT_TRUE(s.Problem.isEmpty());
        EXPECT_EQ(s.BaseAddress, defaults.BaseAddress);
    }
}

TEST(ServiceSettings, LongFilesAreReadWholeAndUnusableOnesAreRefusedAloud)
{
    QTemporaryDir dir;
    ServiceSettings base;
    base.BaseAddress = QStringLiteral("https://public.example");

    // Comments push the address past 64 KB: it still counts.
    const QByteArray padding = "; " + QByteArray(100 * 1024, 'x') + '\n';
    // More than 100 KiB of comment comes before the key, and the key is still read.
    const QString longFile = WriteIni(dir, "[service]\n" + padding + "BaseAddress = https://127.0.0.1:8443\n");
    const ServiceSettings read = ServiceSettings::Overridden(base, longFile);
    EXPECT_EQ(read.BaseAddress, QStringLiteral("https://127.0.0.1:8443"));
    EXPECT_TRUE(read.Problem.isEmpty());

    // Far too large for settings, a FIFO, a folder: refused at once, named,
    // and the built-in address is not used in their place.
    const QString huge = dir.filePath(QStringLiteral("huge.ini"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[service]\nBaseAddress = https://127.0.0.1:8443\n");
        // The file is grown to one byte over kMaxFileBytes, so it is refused by its size alone.
        ASSERT_TRUE(f.resize(ServiceSettings::kMaxFileBytes + 1));
    }
    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString tooLarge = QStringLiteral("is larger than 1048576 bytes.");
    const QString notRegular = QStringLiteral("is not a regular file.");
    const std::pair<QString, QString> cases[] = {{huge, tooLarge}, {fifo, notRegular}, {dir.path(), notRegular}};
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path.toStdString());
        // A FIFO without a writer must not hold the test (or the program) up.
        auto pending =
            std::async(std::launch::async, [&base, file = path] { return ServiceSettings::Overridden(base, file); });
        // The future from std::async waits for its task when destroyed. If reading the FIFO
        // blocks, opening the FIFO for writing releases the reader before the test fails.
        if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            QFile unblock(fifo);
            unblock.open(QIODevice::WriteOnly);
            FAIL() << "reading the settings file blocked";
        }
        const ServiceSettings refused = pending.get();
        // The message is the quoted path, a space, then the reason.
        EXPECT_EQ(refused.Problem.toStdString(), (u'"' + path + QStringLiteral("\" ") + reason).toStdString());
        EXPECT_TRUE(refused.BaseAddress.isEmpty());
    }

    // The system's reason, in Polish whatever the system's language.
    const QString belowAFile = huge + QStringLiteral("/kestrova.ini");
    // A path under a regular file fails with "not a directory". The message is the quoted path, a
    // colon and the Polish wording, whatever the locale.
    EXPECT_EQ(ServiceSettings::Overridden(base, belowAFile).Problem.toStdString(),
              QStringLiteral("\"%1\": To nie jest katalog.").arg(belowAFile).toStdString());
}

TEST(ServiceSettings, AFileNamedOnPurposeThatIsMissingIsRefusedAloud)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("own.ini"));
    qputenv("KESTROVA_CONFIG", QFile::encodeName(missing));
    // Unlike the unnamed default file, a missing file named through the environment is reported as
    // a Problem.
    const ServiceSettings refused = ServiceSettings::Load();
    EXPECT_TRUE(refused.Problem.startsWith(u'"' + missing + u'"')) << refused.Problem.toStdString();
    EXPECT_TRUE(refused.BaseAddress.isEmpty());

    // Once there, it is used.
    const QString present = WriteIni(dir, "[service]\nBaseAddress = https://127.0.0.1:8443\n");
    qputenv("KESTROVA_CONFIG", QFile::encodeName(present));
    const ServiceSettings read = ServiceSettings::Load();
    // The variable is cleared straight after Load, so later tests in the same process see the
    // default path.
    qunsetenv("KESTROVA_CONFIG");
    EXPECT_TRUE(read.Problem.isEmpty()) << read.Problem.toStdString();
    EXPECT_EQ(read.BaseAddress, QStringLiteral("https://127.0.0.1:8443"));
}

TEST(ServiceSettings, ConfigPathFollowsTheEnvironment)
{
    qputenv("KESTROVA_CONFIG", "/somewhere/own.ini");
    EXPECT_EQ(ServiceSettings::ConfigPath(), QStringLiteral("/somewhere/own.ini"));
    qunsetenv("KESTROVA_CONFIG");
    // Without the variable, the path ends in the default file name.
    EXPECT_TRUE(ServiceSettings::ConfigPath().endsWith(QStringLiteral("/kestrova.ini")));
}

TEST(ServiceSettings, Addresses)
{
    ServiceSettings s;
    s.BaseAddress = QStringLiteral("https://kestrova.example");
    s.ServiceSalt = QStringLiteral("Ab3dEf9h");
    s.SiblingAddress = QStringLiteral("https://sibling.example");
    EXPECT_EQ(s.GatewayAddress(), QStringLiteral("https://kestrova.example/api/gateway"));
    EXPECT_EQ(s.DownloadPageAddress(), QStringLiteral("https://kestrova.example/pobierz"));
    // The results address is the gateway address, "/results/", the id, "/", then the MD5 hex of
    // the id followed by the salt. Here that is the MD5 of "42Ab3dEf9h".
    EXPECT_EQ(s.ResultsPageAddress(QStringLiteral("42")),
              QStringLiteral("https://kestrova.example/api/gateway/results/42/") +
                  Md5Hex(QStringLiteral("42Ab3dEf9h")));
    EXPECT_EQ(s.SiblingPageAddress(), QStringLiteral("https://sibling.example/p/777"));
}
