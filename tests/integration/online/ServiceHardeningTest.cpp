// The real kestrova-service as a public service: start-up checks, abuse and
// slow clients.
#include "TestPeers.h"

#include "common/GatewayDigest.h"
#include "online/OnlineSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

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
    // from: the loopback address it comes from; first: sent instead of the one byte.
    IdleConnection(int port, bool oneByte, const QString& from = QStringLiteral("127.0.0.1"),
                   const QByteArray& first = {})
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.toLatin1().constData(), &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        if (connected_ && oneByte)
            connected_ = ::send(fd_, "\x16", 1, MSG_NOSIGNAL) == 1;
        if (connected_ && !first.isEmpty())
            connected_ =
                ::send(fd_, first.constData(), static_cast<size_t>(first.size()), MSG_NOSIGNAL) == first.size();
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

// One connection to the service on which the test speaks HTTP/1.1 itself, to control what goes in one write:
// TLS, or plain HTTP where a balancer ends TLS; a balancer's header may go first.
class TlsConnection
{
public:
    struct Response {
        int Status = 0;
        QByteArray Head;
        QByteArray Body;
        bool Closes() const { return Head.toLower().contains("\r\nconnection: close\r\n"); }
    };

    // from: the loopback address the connection comes from; before: sent ahead of the TLS handshake, in one
    // write or, with split, a byte at a time (each its own TCP segment, as a slow network may deliver it).
    TlsConnection(int port, const QString& caFile, const QString& from = QStringLiteral("127.0.0.1"),
                  const QByteArray& before = {}, bool tls = true, bool split = false)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates(QSslCertificate::fromPath(caFile));
        socket_.setSslConfiguration(configuration);
        socket_.setPeerVerifyName(QStringLiteral("127.0.0.1"));
        socket_.bind(QHostAddress(from));
        socket_.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
        if (!socket_.waitForConnected(5000))
            return;
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        for (qsizetype at = 0; split && at < before.size(); ++at) {
            if (!Send(before.mid(at, 1)))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!split && !Send(before))
            return;
        if (!tls) {
            encrypted_ = true; // ready, rather
            return;
        }
        socket_.startClientEncryption();
        encrypted_ = socket_.waitForEncrypted(5000);
    }
    bool Encrypted() const { return encrypted_; }
    bool Connected() const { return encrypted_; } // for plain HTTP

    static QByteArray Ping(const QString& token)
    {
        return "POST /api/gateway HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: " + token.toUtf8() +
               "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 11\r\n\r\naction=ping";
    }

    static QByteArray Login(const QString& token, const QString& email, const QString& digest)
    {
        const QByteArray body = "action=login&email=" + QUrl::toPercentEncoding(email) + "&password=" + digest.toUtf8();
        return "POST /api/gateway HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: " + token.toUtf8() +
               "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    bool Send(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return true;
        return socket_.write(bytes) == bytes.size() && socket_.waitForBytesWritten(3000);
    }

    // The next whole response, or nothing when none arrived within waitMs.
    std::optional<Response> Read(int waitMs)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            buffer_ += socket_.readAll();
            const qsizetype headEnd = buffer_.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                Response r;
                r.Head = buffer_.left(headEnd + 2);
                const QList<QByteArray> status = r.Head.split(' ');
                r.Status = status.size() > 1 ? status[1].toInt() : 0;
                qsizetype length = 0;
                for (const QByteArray& line : r.Head.split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                if (buffer_.size() >= headEnd + 4 + length) {
                    r.Body = buffer_.mid(headEnd + 4, length);
                    buffer_.remove(0, headEnd + 4 + length);
                    return r;
                }
            }
            const qint64 left = waitMs - timer.elapsed();
            if (left <= 0 || (!socket_.waitForReadyRead(static_cast<int>(left)) && socket_.bytesAvailable() == 0))
                return std::nullopt;
        }
    }

    // Waits at most waitMs for the service to end the connection; true once it has, having sent nothing more.
    bool ClosedWithNothingMore(int waitMs)
    {
        if (socket_.state() != QAbstractSocket::UnconnectedState)
            socket_.waitForDisconnected(waitMs);
        buffer_ += socket_.readAll();
        return socket_.state() == QAbstractSocket::UnconnectedState && buffer_.isEmpty();
    }

private:
    QSslSocket socket_;
    QByteArray buffer_;
    bool encrypted_ = false;
};

// A load balancer's header (PROXY protocol, version 2) for a TCP connection from client (IPv4) to 10.0.0.1:443.
QByteArray ProxyHeaderFrom(const char* client, unsigned char versionCommand = 0x21)
{
    QByteArray header("\r\n\r\n\0\r\nQUIT\n", 12);
    header += static_cast<char>(versionCommand);
    header += QByteArray::fromHex("11000c"); // TCP over IPv4, 12 bytes of addresses
    in_addr source{};
    ::inet_pton(AF_INET, client, &source);
    header += QByteArray(reinterpret_cast<const char*>(&source), 4);
    header += QByteArray::fromHex("0a000001c73801bb");
    return header;
}

// A balancer's health check: the LOCAL command, no addresses.
QByteArray LocalProxyHeader()
{
    return QByteArray("\r\n\r\n\0\r\nQUIT\n", 12) + QByteArray::fromHex("20000000");
}

// The sockets a process holds open: their descriptors in it, by inode.
std::map<std::string, int> SocketInodes(qint64 pid)
{
    std::map<std::string, int> inodes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.starts_with("socket:[") && target.ends_with("]"))
            inodes[target.substr(8, target.size() - 9)] = std::stoi(entry.path().filename().string());
    }
    return inodes;
}

struct TcpSocket {
    int LocalPort = 0;
    std::string State; // as the kernel's table writes it: 0A listening, 01 established
    int Descriptor = -1;
};

// The TCP sockets a process holds, from the kernel's socket tables.
std::vector<TcpSocket> TcpSockets(qint64 pid)
{
    const std::map<std::string, int> inodes = SocketInodes(pid);
    std::vector<TcpSocket> sockets;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the column names
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            const auto it = inodes.find(inode);
            if (it != inodes.end())
                sockets.push_back({std::stoi(local.substr(local.find(':') + 1), nullptr, 16), state, it->second});
        }
    }
    return sockets;
}

// The TCP ports a process listens on.
std::set<int> ListeningTcpPorts(qint64 pid)
{
    std::set<int> ports;
    for (const TcpSocket& socket : TcpSockets(pid))
        if (socket.State == "0A")
            ports.insert(socket.LocalPort);
    return ports;
}

// The paths of the Unix sockets a process listens on.
std::vector<std::string> ListeningUnixPaths(qint64 pid)
{
    const std::map<std::string, int> inodes = SocketInodes(pid);
    std::vector<std::string> paths;
    std::ifstream in("/proc/net/unix");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, references, protocol, flags, type, state, inode, path;
        fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> path;
        if (flags == "00010000" && inodes.contains(inode) && path.starts_with("/"))
            paths.push_back(path);
    }
    return paths;
}

class ServiceHardeningTest : public CertificateSuite
{
protected:
    static void SetUpTestSuite()
    {
        EnsureApplication();
        CertificateSuite::SetUpTestSuite();
    }
    void SetUp() override { ASSERT_TRUE(Certs().Made); }

    std::unique_ptr<ServiceProcess>
    Start(const QStringList& extra = {}, const std::function<void()>& inChild = {},
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        const ServiceSettings s = SettingsFor(0, {});
        return std::make_unique<ServiceProcess>(Certs(), s.ServiceSalt, s.ClientToken, QStringLiteral("1.2.0.0"), extra,
                                                inChild, environment);
    }

    // A service whose TMPDIR is tmpDir.
    std::unique_ptr<ServiceProcess> StartWithTmpDir(const QString& tmpDir, const std::function<void()>& inChild = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), tmpDir);
        return Start({}, inChild, environment);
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

TEST_F(ServiceHardeningTest, PingsOnOneKeptConnectionAreAnsweredPromptly)
{
    auto service = Start();
    ASSERT_TRUE(service->Running());
    TlsConnection connection(service->Port(), Certs().CaFile());
    ASSERT_TRUE(connection.Encrypted());
    const QByteArray ping = TlsConnection::Ping(SettingsFor(0, {}).ClientToken);
    std::vector<qint64> micros;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(connection.Send(ping)) << i;
        const std::optional<TlsConnection::Response> answer = connection.Read(5000);
        micros.push_back(timer.nsecsElapsed() / 1000);
        ASSERT_TRUE(answer) << i;
        EXPECT_EQ(answer->Status, 200) << i;
        EXPECT_EQ(answer->Body, "OK") << i;
        ASSERT_FALSE(answer->Closes()) << "the connection is kept for more requests, " << i;
    }
    // Small writes held back until the peer acknowledges the previous ones cost about 40 ms each.
    std::sort(micros.begin(), micros.end());
    EXPECT_LT((micros[9] + micros[10]) / 2, 20000) << "median of 20 pings in microseconds";
}

TEST_F(ServiceHardeningTest, EveryClientConnectionSendsWithoutDelay)
{
    auto service = Start();
    ASSERT_TRUE(service->Running());
    TlsConnection first(service->Port(), Certs().CaFile());
    TlsConnection second(service->Port(), Certs().CaFile());
    ASSERT_TRUE(first.Encrypted() && second.Encrypted());
    // The service's own descriptors, copied here, show the option as it is set on them.
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(service->Pid()), 0));
    ASSERT_GE(process, 0) << std::strerror(errno);
    int accepted = 0;
    for (const TcpSocket& socket : TcpSockets(service->Pid())) {
        if (socket.State != "01" || socket.LocalPort != service->Port())
            continue;
        ++accepted;
        const int copy = static_cast<int>(::syscall(SYS_pidfd_getfd, process, socket.Descriptor, 0));
        if (copy < 0 && (errno == EPERM || errno == ENOSYS)) {
            ::close(process);
            GTEST_SKIP() << "this system does not let a process copy its child's descriptors";
        }
        ASSERT_GE(copy, 0) << std::strerror(errno);
        int noDelay = 0;
        socklen_t size = sizeof noDelay;
        EXPECT_EQ(::getsockopt(copy, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
        EXPECT_EQ(noDelay, 1) << "descriptor " << socket.Descriptor;
        ::close(copy);
    }
    ::close(process);
    EXPECT_EQ(accepted, 2);
}

TEST_F(ServiceHardeningTest, PipelinedRequestsGetOneAnswerThatClosesTheConnection)
{
    auto service = Start();
    ASSERT_TRUE(service->Running());
    const QString token = SettingsFor(0, {}).ClientToken;
    const QByteArray ping = TlsConnection::Ping(token);
    const QByteArray version = QByteArray(ping).replace("=ping", "=vers").replace("11\r\n", "14\r\n") + "ion";
    const QByteArray unknown = QByteArray(ping).replace("=ping", "=what");
    const struct {
        const char* name;
        QByteArray four;
        QByteArray firstAnswer;
        bool sendsMore; // another request after the answer
    } cases[] = {
        {"four pings", ping + ping + ping + ping, "OK", false},
        {"version first, then more", version + ping + unknown + ping, "1.2.0.0", true},
        // Requests the server refuses before routing them (a malformed one, an oversized body) are not answered
        // either.
        {"then a malformed request", ping + "NOT HTTP AT ALL\r\n\r\n", "OK", true},
        {"then an oversized body", ping + QByteArray(ping).replace("Length: 11", "Length: 99999"), "OK", true},
    };
    for (const auto& c : cases) {
        TlsConnection connection(service->Port(), Certs().CaFile());
        ASSERT_TRUE(connection.Encrypted()) << c.name;
        ASSERT_TRUE(connection.Send(c.four)) << c.name; // one write
        const std::optional<TlsConnection::Response> first = connection.Read(3000);
        ASSERT_TRUE(first) << c.name;
        EXPECT_EQ(first->Status, 200) << c.name;
        EXPECT_EQ(first->Body, c.firstAnswer) << c.name;
        // The client learns that the rest went unanswered and sends it again on a new connection.
        EXPECT_TRUE(first->Closes()) << c.name << "\n" << first->Head.toStdString();
        if (c.sendsMore) {
            ASSERT_TRUE(connection.Send(ping)) << c.name;
        }
        // Closed within the server's keep-alive wait (5 s), with no answer to the others.
        EXPECT_TRUE(connection.ClosedWithNothingMore(8000)) << c.name;
    }
    // Requests sent one after another's answer keep the connection.
    TlsConnection connection(service->Port(), Certs().CaFile());
    ASSERT_TRUE(connection.Encrypted());
    for (const QByteArray& request : {ping, version, ping}) {
        ASSERT_TRUE(connection.Send(request));
        const std::optional<TlsConnection::Response> answer = connection.Read(3000);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->Closes()) << answer->Head.toStdString();
    }
}

TEST_F(ServiceHardeningTest, OnlyThePublicPortIsReachable)
{
    auto service = Start();
    ASSERT_TRUE(service->Running());
    const qint64 pid = service->Pid();
    const std::set<int> ports = ListeningTcpPorts(pid);
    // Whatever else listens must not serve a request that skipped the gate's limits.
    const QByteArray ping = TlsConnection::Ping(SettingsFor(0, {}).ClientToken);
    for (const int port : ports) {
        if (port == service->Port())
            continue;
        TlsConnection direct(port, Certs().CaFile());
        EXPECT_FALSE(direct.Encrypted() && direct.Send(ping) && direct.Read(3000)) << "answered on " << port;
    }
    EXPECT_EQ(ports, std::set<int>{service->Port()});

    // The gate reaches the server through a socket in a folder only the service's user may enter.
    const std::vector<std::string> paths = ListeningUnixPaths(pid);
    ASSERT_EQ(paths.size(), 1u);
    const std::filesystem::path folder = std::filesystem::path(paths[0]).parent_path();
    struct stat info {
    };
    ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    EXPECT_EQ(info.st_uid, ::getuid());
    service.reset();
    EXPECT_FALSE(std::filesystem::exists(folder)) << "left behind: " << folder;
}

TEST_F(ServiceHardeningTest, ThePrivateFolderFallsBackToTmpWhereTmpDirCannotHoldIt)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // A socket's address holds 108 bytes with the path's end: this one leaves no room for the folder's name.
    const QString tooLong = scratch.filePath(QString(100 - scratch.path().size(), QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(tooLong));
    const struct {
        const char* name;
        QString tmpDir;
        QString expectedParent;
    } cases[] = {
        {"usable", scratch.path(), scratch.path()},
        {"usable, with a slash at the end", scratch.path() + QStringLiteral("/"), scratch.path()},
        {"too long", tooLong, QStringLiteral("/tmp")},
        {"missing", scratch.filePath(QStringLiteral("missing")), QStringLiteral("/tmp")},
        {"relative", QStringLiteral("relative"), QStringLiteral("/tmp")},
    };
    for (const auto& c : cases) {
        auto service = StartWithTmpDir(c.tmpDir);
        ASSERT_TRUE(service->Running()) << c.name << ": " << service->Errors().toStdString();
        EXPECT_TRUE(Session(service->Port())->PostPing()) << c.name;
        const std::vector<std::string> paths = ListeningUnixPaths(service->Pid());
        ASSERT_EQ(paths.size(), 1u) << c.name;
        const std::filesystem::path folder = std::filesystem::path(paths[0]).parent_path();
        EXPECT_EQ(QString::fromStdString(folder.parent_path().string()), c.expectedParent) << c.name;
        EXPECT_TRUE(folder.filename().string().starts_with("kestrova-service.")) << c.name << ": " << folder;
        service.reset();
        EXPECT_FALSE(std::filesystem::exists(folder)) << c.name << ", left behind: " << folder;
    }
}

TEST_F(ServiceHardeningTest, AStopEndsTheServicePromptlyAndRemovesItsFolder)
{
    // Pending before the service's first instruction, the stop arrives while it starts at the latest.
    const auto stopWhileStarting = [] {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &stop, nullptr);
        ::raise(SIGTERM);
    };
    const struct {
        const char* name;
        int signal; // sent once it serves; 0: none
        std::function<void()> inChild;
    } cases[] = {
        {"SIGTERM while starting", 0, stopWhileStarting},
        {"SIGTERM", SIGTERM, {}},
        {"SIGINT", SIGINT, {}},
    };
    for (const auto& c : cases) {
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        auto service = StartWithTmpDir(tmp.path(), c.inChild);
        ASSERT_TRUE(service->Running()) << c.name << ": " << service->Errors().toStdString();
        if (c.signal != 0) {
            EXPECT_TRUE(Session(service->Port())->PostPing()) << c.name;
            ASSERT_EQ(::kill(static_cast<pid_t>(service->Pid()), c.signal), 0) << c.name;
        }
        EXPECT_EQ(service->ExitCode(5000), 0) << c.name;
        EXPECT_TRUE(QDir(tmp.path()).isEmpty())
            << c.name << ": "
            << QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    }
}

} // namespace

// Wrong guesses are counted against the address they really came from, though
// every connection reaches the server through the gate: another address keeps
// its own count, and the owner gets in from it.
TEST_F(ServiceHardeningTest, WrongLoginsCountAgainstTheClientAddressBehindTheGate)
{
    auto service = Start();
    ASSERT_TRUE(service->Running());
    const QString email = QStringLiteral("adam@poczta.pl");
    ASSERT_TRUE(service->AddUser(email, QStringLiteral("haslo")));
    const ServiceSettings settings = SettingsFor(service->Port(), Certs().CaFile());
    const QString wrong = GatewayDigest::Password(QStringLiteral("zle"), settings.ServiceSalt);
    const QString right = GatewayDigest::Password(QStringLiteral("haslo"), settings.ServiceSalt);
    const auto answer = [&](TlsConnection& connection, const QString& digest) -> QByteArray {
        if (!connection.Send(TlsConnection::Login(settings.ClientToken, email, digest)))
            return "not sent";
        const auto response = connection.Read(20000);
        return response ? response->Body : QByteArray("no answer");
    };

    TlsConnection guesser(service->Port(), Certs().CaFile(), QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(guesser.Encrypted());
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(answer(guesser, wrong), "0") << i;
    EXPECT_EQ(answer(guesser, wrong), "ERROR");
    EXPECT_EQ(answer(guesser, right), "ERROR");

    // The owner's address has its own count: a wrong password is only that, and the right one gets in.
    TlsConnection owner(service->Port(), Certs().CaFile(), QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(owner.Encrypted());
    EXPECT_EQ(answer(owner, wrong), "0");
    const QByteArray id = answer(owner, right);
    // An account's id: 32 hexadecimal digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QString::fromLatin1(id)).hasMatch())
        << id.toStdString();
}

namespace
{
QByteArray LoginAnswer(TlsConnection& connection, const ServiceSettings& settings, const QString& email,
                       const QString& password)
{
    if (!connection.Send(
            TlsConnection::Login(settings.ClientToken, email, GatewayDigest::Password(password, settings.ServiceSalt))))
        return "not sent";
    const auto response = connection.Read(20000);
    return response ? response->Body : QByteArray("no answer");
}

bool IsAccountId(const QByteArray& answer)
{
    return QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QString::fromLatin1(answer)).hasMatch();
}
} // namespace

// Behind a balancer every connection comes from the balancer: the limits count the client its header names,
// over TLS and over plain HTTP where the balancer ends TLS.
TEST_F(ServiceHardeningTest, WrongLoginsCountAgainstTheClientATrustedBalancerNames)
{
    const QString balancer = QStringLiteral("127.0.0.2");
    for (const bool tls : {true, false}) {
        const char* mode = tls ? "TLS" : "plain HTTP";
        QStringList extra = {QStringLiteral("--trusted-proxy"), balancer + QStringLiteral("/32")};
        if (!tls)
            extra << QStringLiteral("--plain-http");
        auto service = Start(extra);
        ASSERT_TRUE(service->Running()) << mode;
        const QString email = QStringLiteral("adam@poczta.pl");
        ASSERT_TRUE(service->AddUser(email, QStringLiteral("haslo")));
        const ServiceSettings settings = SettingsFor(service->Port(), Certs().CaFile());
        const auto through = [&](const char* client) {
            return std::make_unique<TlsConnection>(service->Port(), Certs().CaFile(), balancer, ProxyHeaderFrom(client),
                                                   tls);
        };

        auto guesser = through("198.51.100.7");
        ASSERT_TRUE(guesser->Encrypted()) << mode;
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(LoginAnswer(*guesser, settings, email, QStringLiteral("zle")), "0") << mode << " " << i;
        EXPECT_EQ(LoginAnswer(*guesser, settings, email, QStringLiteral("haslo")), "ERROR") << mode;
        // Also on a new connection: the count is the client's, not the connection's.
        auto again = through("198.51.100.7");
        ASSERT_TRUE(again->Encrypted()) << mode;
        EXPECT_EQ(LoginAnswer(*again, settings, email, QStringLiteral("haslo")), "ERROR") << mode;

        // Another client through the same balancer has its own count, and gets in.
        auto owner = through("198.51.100.8");
        ASSERT_TRUE(owner->Encrypted()) << mode;
        EXPECT_EQ(LoginAnswer(*owner, settings, email, QStringLiteral("zle")), "0") << mode;
        EXPECT_TRUE(IsAccountId(LoginAnswer(*owner, settings, email, QStringLiteral("haslo")))) << mode;

        // The balancer's own health check (LOCAL) is served as from the balancer.
        TlsConnection check(service->Port(), Certs().CaFile(), balancer, LocalProxyHeader(), tls);
        ASSERT_TRUE(check.Encrypted()) << mode;
        ASSERT_TRUE(check.Send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) << mode;
        const auto health = check.Read(3000);
        ASSERT_TRUE(health) << mode;
        EXPECT_EQ(health->Status, 200) << mode;
        EXPECT_EQ(health->Body, "OK") << mode;
    }
}

// Behind a balancer the share of connections is the named client's, not the balancer's.
TEST_F(ServiceHardeningTest, ConnectionsCountAgainstTheClientATrustedBalancerNames)
{
    const QString balancer = QStringLiteral("127.0.0.2");
    auto service = Start({QStringLiteral("--max-connections-per-address"), QStringLiteral("2"),
                          QStringLiteral("--trusted-proxy"), balancer});
    ASSERT_TRUE(service->Running());
    const QByteArray ping = TlsConnection::Ping(SettingsFor(0, {}).ClientToken);
    std::vector<std::unique_ptr<IdleConnection>> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(
            std::make_unique<IdleConnection>(service->Port(), false, balancer, ProxyHeaderFrom("198.51.100.7")));
        ASSERT_TRUE(held.back()->Connected()) << i;
    }
    // A third for the same client is one too many, although it comes through the same balancer as the others.
    TlsConnection third(service->Port(), Certs().CaFile(), balancer, ProxyHeaderFrom("198.51.100.7"));
    EXPECT_FALSE(third.Encrypted() && third.Send(ping) && third.Read(3000));
    // Another client through that balancer, and the balancer's own health check, still get in.
    for (const QByteArray& header : {ProxyHeaderFrom("198.51.100.8"), LocalProxyHeader()}) {
        TlsConnection other(service->Port(), Certs().CaFile(), balancer, header);
        ASSERT_TRUE(other.Encrypted());
        ASSERT_TRUE(other.Send(ping));
        EXPECT_TRUE(other.Read(3000));
    }
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_TRUE(held[i]->Open()) << i;
}

// On an IPv6 socket an IPv4 client shows as ::ffff:a.b.c.d: still the same client as the one a balancer names
// in IPv4 form, with one share of connections between its direct and its relayed ones.
TEST_F(ServiceHardeningTest, AnIpv4ClientOnAnIpv6SocketIsTheClientABalancerNames)
{
    const QString balancer = QStringLiteral("127.0.0.2");
    auto service = Start({QStringLiteral("--listen"), QStringLiteral("::ffff:127.0.0.1"),
                          QStringLiteral("--max-connections-per-address"), QStringLiteral("2"),
                          QStringLiteral("--trusted-proxy"), balancer});
    ASSERT_TRUE(service->Running());
    const QByteArray ping = TlsConnection::Ping(SettingsFor(0, {}).ClientToken);
    // The direct ones first: they count when accepted, a relayed one only once its header is read.
    std::vector<std::unique_ptr<IdleConnection>> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(std::make_unique<IdleConnection>(service->Port(), false));
        ASSERT_TRUE(held.back()->Connected()) << i;
    }
    TlsConnection relayed(service->Port(), Certs().CaFile(), balancer, ProxyHeaderFrom("127.0.0.1"));
    EXPECT_FALSE(relayed.Encrypted() && relayed.Send(ping) && relayed.Read(3000));
    held.pop_back();
    TlsConnection again(service->Port(), Certs().CaFile(), balancer, ProxyHeaderFrom("127.0.0.1"));
    ASSERT_TRUE(again.Encrypted());
    ASSERT_TRUE(again.Send(ping));
    EXPECT_TRUE(again.Read(3000));
}

// From a trusted balancer the header is required and must be right; from anyone else it is never honoured.
TEST_F(ServiceHardeningTest, OnlyAWholeHeaderFromATrustedBalancerIsTaken)
{
    auto service = Start({QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.2"),
                          QStringLiteral("--trusted-proxy"), QStringLiteral("::1/128")});
    ASSERT_TRUE(service->Running());
    const QByteArray ping = TlsConnection::Ping(SettingsFor(0, {}).ClientToken);
    const QByteArray header = ProxyHeaderFrom("198.51.100.7");
    const struct {
        const char* name;
        const char* from;
        QByteArray before;
        bool served;
    } cases[] = {
        {"trusted, with a header", "127.0.0.2", header, true},
        {"trusted, LOCAL", "127.0.0.2", LocalProxyHeader(), true},
        {"trusted, no header", "127.0.0.2", {}, false},
        {"trusted, version 1 in the binary form", "127.0.0.2", ProxyHeaderFrom("198.51.100.7", 0x11), false},
        {"trusted, the text form", "127.0.0.2", "PROXY TCP4 198.51.100.7 10.0.0.1 51000 443\r\n", false},
        {"not trusted, with a header", "127.0.0.1", header, false},
        {"not trusted, no header", "127.0.0.1", {}, true},
    };
    for (const auto& c : cases) {
        TlsConnection connection(service->Port(), Certs().CaFile(), QString::fromLatin1(c.from), c.before);
        const bool served = connection.Encrypted() && connection.Send(ping) && connection.Read(3000).has_value();
        EXPECT_EQ(served, c.served) << c.name;
    }
    // The same headers arriving a byte at a time are put together first: taken, or refused, alike.
    for (const auto& c : cases) {
        if (c.before.isEmpty())
            continue;
        TlsConnection connection(service->Port(), Certs().CaFile(), QString::fromLatin1(c.from), c.before, true, true);
        const bool served = connection.Encrypted() && connection.Send(ping) && connection.Read(3000).has_value();
        EXPECT_EQ(served, c.served) << c.name;
    }

    // A header cut short is waited for only as long as a request: the connection is then closed.
    IdleConnection cut(service->Port(), false, QStringLiteral("127.0.0.2"), header.left(20));
    ASSERT_TRUE(cut.Connected());
    EXPECT_TRUE(cut.ClosedByPeer(20000));
}

TEST_F(ServiceHardeningTest, HealthCheckAnswersFromTheDatabase)
{
    auto service = Start();
    ASSERT_TRUE(service->Running());
    const QByteArray request = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const auto check = [&]() -> std::optional<TlsConnection::Response> {
        TlsConnection connection(service->Port(), Certs().CaFile());
        if (!connection.Encrypted() || !connection.Send(request))
            return std::nullopt;
        return connection.Read(5000);
    };
    const auto healthy = check();
    ASSERT_TRUE(healthy);
    EXPECT_EQ(healthy->Status, 200);
    EXPECT_EQ(healthy->Body, "OK");

    // The files overwritten under the running service: it can no longer serve, and says so. The shared index
    // is cleared in place (it is mapped: a shorter file would kill the service), so that nothing cached is trusted.
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        std::ofstream wipe((service->DatabasePath() + suffix).toStdString(), std::ios::trunc);
        wipe << "not a database";
    }
    std::fstream index((service->DatabasePath() + QStringLiteral("-shm")).toStdString(),
                       std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(index.is_open());
    index << std::string(4096, '\0') << std::flush;
    const auto failing = check();
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->Status, 503) << failing->Body.toStdString();
    EXPECT_EQ(failing->Body, "Baza danych jest niedostępna.");
}

// Plain HTTP carries passwords in the clear: refused at start where others than this host or a trusted balancer
// could listen in, and where trusted balancers are named only they are let in.
TEST_F(ServiceHardeningTest, PlainHttpOnlyWhereTlsEndsBeforeTheNetwork)
{
    auto open = Start({QStringLiteral("--plain-http"), QStringLiteral("--listen"), QStringLiteral("0.0.0.0")});
    EXPECT_FALSE(open->Running());
    EXPECT_EQ(open->ExitCode(), 2);
    EXPECT_TRUE(open->Errors().contains(QStringLiteral("needs --trusted-proxy"))) << open->Errors().toStdString();

    const QByteArray ping = TlsConnection::Ping(SettingsFor(0, {}).ClientToken);
    auto local = Start({QStringLiteral("--plain-http")});
    ASSERT_TRUE(local->Running());
    TlsConnection direct(local->Port(), Certs().CaFile(), QStringLiteral("127.0.0.1"), {}, false);
    ASSERT_TRUE(direct.Connected());
    // Two requests in one write are answered in order.
    ASSERT_TRUE(direct.Send(ping + ping));
    for (int i = 0; i < 2; ++i) {
        const auto answer = direct.Read(3000);
        ASSERT_TRUE(answer) << i;
        EXPECT_EQ(answer->Body, "OK") << i;
    }
    // No TLS is spoken there.
    TlsConnection encrypted(local->Port(), Certs().CaFile());
    EXPECT_FALSE(encrypted.Encrypted());

    auto behind =
        Start({QStringLiteral("--plain-http"), QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.2")});
    ASSERT_TRUE(behind->Running());
    TlsConnection bypass(behind->Port(), Certs().CaFile(), QStringLiteral("127.0.0.1"), {}, false);
    EXPECT_FALSE(bypass.Connected() && bypass.Send(ping) && bypass.Read(3000));
    TlsConnection relayed(behind->Port(), Certs().CaFile(), QStringLiteral("127.0.0.2"), ProxyHeaderFrom("192.0.2.1"),
                          false);
    ASSERT_TRUE(relayed.Connected());
    ASSERT_TRUE(relayed.Send(ping));
    const auto answer = relayed.Read(3000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Body, "OK");
}
