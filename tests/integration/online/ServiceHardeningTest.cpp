// The real kestrova-service as a public service: start-up checks, abuse and
// slow clients.
#include "TestPeers.h"

#include "online/OnlineSession.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/CertificateSuite.h"
#include "support/NoKeys.h"

#include <gtest/gtest.h>

using namespace TestPeers;

namespace
{

// A raw TCP connection to the service that says nothing, or only the first byte of a TLS record.
class IdleConnection
{
public:
    IdleConnection(int port, bool oneByte)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        if (connected_ && oneByte)
            connected_ = ::send(fd_, "\x16", 1, MSG_NOSIGNAL) == 1;
    }
    ~IdleConnection() { ::close(fd_); }
    bool Connected() const { return connected_; }
    // Waits at most waitMs for the service to close the connection; true once it has.
    bool ClosedByPeer(int waitMs)
    {
        pollfd p{fd_, POLLIN, 0};
        char byte = 0;
        return ::poll(&p, 1, waitMs) == 1 && ::recv(fd_, &byte, 1, 0) <= 0;
    }
    // Whether the service still holds the connection now, without waiting.
    bool Open() { return !ClosedByPeer(0); }

private:
    int fd_ = -1;
    bool connected_ = false;
};

class ServiceHardeningTest : public CertificateSuite
{
protected:
    static void SetUpTestSuite()
    {
        EnsureApplication();
        CertificateSuite::SetUpTestSuite();
    }
    void SetUp() override { ASSERT_TRUE(Certs().Made); }

    std::unique_ptr<ServiceProcess> Start(const QStringList& extra = {}, const std::function<void()>& inChild = {})
    {
        const ServiceSettings s = SettingsFor(0, {});
        return std::make_unique<ServiceProcess>(Certs(), s.ServiceSalt, s.ClientToken, QStringLiteral("1.2.0.0"), extra,
                                                inChild);
    }

    std::unique_ptr<OnlineSession> Session(int port)
    {
        auto session = std::make_unique<OnlineSession>(SettingsFor(port, Certs().CaFile()), keys_,
                                                       folder_.filePath(QStringLiteral("r.sqlite3")), UserPrompt{});
        session->Client().SetTimeouts(3000, 4000);
        return session;
    }

    QTemporaryDir folder_;
    NoKeys keys_;
};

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

TEST_F(ServiceHardeningTest, SilentAndStalledClientsDoNotHoldUpOthers)
{
    auto service = Start();
    ASSERT_TRUE(service->Running());
    std::vector<std::unique_ptr<IdleConnection>> idle;
    for (int i = 0; i < 24; ++i) {
        idle.push_back(std::make_unique<IdleConnection>(service->Port(), i % 2 == 0));
        ASSERT_TRUE(idle.back()->Connected()) << i;
    }
    auto session = Session(service->Port());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(session->PostPing()) << i;
    // Answered while the silent ones were still held, not after they were dropped.
    for (size_t i = 0; i < idle.size(); ++i)
        EXPECT_TRUE(idle[i]->Open()) << i;
}

TEST_F(ServiceHardeningTest, OneAddressHoldsOnlyItsShareOfConnections)
{
    auto service = Start({QStringLiteral("--max-connections-per-address"), QStringLiteral("3")});
    ASSERT_TRUE(service->Running());
    std::vector<std::unique_ptr<IdleConnection>> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(std::make_unique<IdleConnection>(service->Port(), false));
    IdleConnection refused(service->Port(), false);
    EXPECT_TRUE(refused.ClosedByPeer(8000));
    // Closed for being one too many, not for saying nothing: the earlier ones are still held.
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_TRUE(held[i]->Open()) << i;
    EXPECT_FALSE(Session(service->Port())->PostPing());
    held.pop_back();
    EXPECT_TRUE(Session(service->Port())->PostPing());
}

TEST_F(ServiceHardeningTest, ConnectionsPastTheSoftDescriptorLimitAreServed)
{
    // Started under a small soft limit, as desktops set one (1024 there): each held connection costs the service
    // three descriptors, so 40 of them would use up 96.
    auto service = Start({QStringLiteral("--max-connections-per-address"), QStringLiteral("100")}, [] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 96);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    ASSERT_TRUE(service->Running());
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max < 400)
        GTEST_SKIP() << "the hard descriptor limit here is " << limit.rlim_max;

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(Certs().CaFile()));
    std::vector<std::unique_ptr<QSslSocket>> held;
    for (int i = 0; i < 40; ++i) {
        held.push_back(std::make_unique<QSslSocket>());
        held.back()->setSslConfiguration(tls);
        held.back()->connectToHostEncrypted(QStringLiteral("127.0.0.1"), static_cast<quint16>(service->Port()));
        EXPECT_TRUE(held.back()->waitForEncrypted(3000)) << i << " " << held.back()->errorString().toStdString();
    }
    EXPECT_TRUE(Session(service->Port())->PostPing());
}

} // namespace
