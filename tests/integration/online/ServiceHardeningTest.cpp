// The real kestrova-service as a public service: start-up checks, abuse and
// slow clients.
#include "TestPeers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TestPeers;

namespace
{

class ServiceHardeningTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureApplication();
        certs_ = MakeCertificates().release();
    }
    static void TearDownTestSuite()
    {
        delete certs_;
        certs_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(certs_->Made); }

    std::unique_ptr<ServiceProcess> Start(const QStringList& extra = {})
    {
        const ServiceSettings s = SettingsFor(0, {});
        return std::make_unique<ServiceProcess>(*certs_, s.ServiceSalt, s.ClientToken, QStringLiteral("1.2.0.0"),
                                                extra);
    }

    static Certificates* certs_;
};
Certificates* ServiceHardeningTest::certs_ = nullptr;

TEST_F(ServiceHardeningTest, AnArchiveThatIsNotARegularFileIsRefusedAtStart)
{
    QTemporaryDir folder;
    auto service = Start({QStringLiteral("--archive"), folder.path()});
    EXPECT_FALSE(service->Running());
    EXPECT_EQ(service->ExitCode(), 1);
    EXPECT_TRUE(service->Errors().contains(QStringLiteral("is not a regular file"))) << service->Errors().toStdString();
}

TEST_F(ServiceHardeningTest, ASecondServiceOnATakenPortFailsToStart)
{
    auto first = Start();
    ASSERT_TRUE(first->Running());
    auto second = Start({QStringLiteral("--port"), QString::number(first->Port())});
    EXPECT_FALSE(second->Running());
    EXPECT_EQ(second->ExitCode(), 1);
    EXPECT_TRUE(second->Errors().contains(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(first->Port())))
        << second->Errors().toStdString();
}

} // namespace
