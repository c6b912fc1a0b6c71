// The download trusts exactly the authorities of the settings: a service whose
// certificate another authority signed gets nothing written past the start.
#include "TestPeers.h"

#include "support/ScratchFiles.h"

#include "updater/ArchiveDownload.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace TestPeers;

namespace
{

// Runs a download to its end; nothing when it never ends.
std::optional<bool> Download(const ServiceSettings& settings, const QString& target)
{
    ArchiveDownload download(settings);
    std::optional<bool> complete;
    QEventLoop loop;
    QObject::connect(&download, &ArchiveDownload::Finished, &loop, [&](bool done) {
        complete = done;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (!download.Start(QStringLiteral("/program/kestrova.7z"), target, "agent"))
        return false;
    loop.exec();
    return complete;
}

TEST(ArchiveDownloadTest, OnlyAServiceTheSettingsTrustIsDownloadedFrom)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QByteArray archive = QByteArray("7z archive bytes ") + QByteArray(100000, 'a');
    ASSERT_TRUE(WriteFile(scratch.filePath("served.7z"), archive));
    std::unique_ptr<Certificates> ours = MakeCertificates();
    std::unique_ptr<Certificates> other = MakeCertificates();
    ASSERT_TRUE(ours->Made && other->Made);
    ServiceProcess service(*other, QStringLiteral("s4LtTest"), QStringLiteral("TestToken0123456789abcdefABCDEF01"),
                           QStringLiteral("2.0"), {QStringLiteral("--archive"), scratch.filePath("served.7z")});
    ASSERT_TRUE(service.Running());
    const QString target = scratch.filePath("kestrova.7z");

    EXPECT_EQ(Download(SettingsFor(service.Port(), ours->CaFile()), target), std::optional<bool>(false));
    EXPECT_EQ(ReadFile(target), QByteArray());

    // The same service, trusted: the whole file arrives.
    EXPECT_EQ(Download(SettingsFor(service.Port(), other->CaFile()), target), std::optional<bool>(true));
    EXPECT_EQ(ReadFile(target), archive);
}

} // namespace
