// Two kestrova-service instances on one PostgreSQL database: an account made
// through one logs in and uploads through the other, and a copy of the
// database into an SQLite file serves the same results page.
#include "TestPeers.h"

#include "common/ProgramFolder.h"
#include "online/OnlineSession.h"

#include <QProcess>
#include <QTemporaryDir>

#include "support/CertificateSuite.h"
#include "support/NoKeys.h"
#include "support/PostgresServer.h"

#include <gtest/gtest.h>

using namespace TestPeers;

namespace
{
// Each instance started through Start gets the same salt, client token and version, whichever
// database it is pointed at.
class ServicePostgresTest : public CertificateSuite
{
protected:
    // Runs once before the suite's tests: the application is ensured first, then the certificate
    // setup of the base suite runs.
    static void SetUpTestSuite()
    {
        EnsureApplication();
        CertificateSuite::SetUpTestSuite();
    }

    std::unique_ptr<ServiceProcess> Start(const QString& database)
    {
        // Port 0 is passed only to read the salt and token from the settings, which are the same
        // for every port.
        const ServiceSettings s = SettingsFor(0, {});
        // Given last, the database replaces the scratch SQLite file the helper names.
        return std::make_unique<ServiceProcess>(Certs(), s.ServiceSalt, s.ClientToken, QStringLiteral("1.2.0.0"),
                                                QStringList{QStringLiteral("--database"), database,
                                                            QStringLiteral("--database-connections"),
                                                            QStringLiteral("2")});
    }

    // Scratch folder for the client's own SQLite file and for the copied database; both go when
    // the fixture is destroyed.
    QTemporaryDir folder_;
    // Key store handed to the session.
    NoKeys keys_;
};
} // namespace

TEST_F(ServicePostgresTest, InstancesShareAccountsAndRunsAndACopyServesThem)
{
    ASSERT_TRUE(Certs().Made);
    // A new database on the shared server for this run, so rows left by other tests cannot show up
    // in the results page.
    PostgresServer& server = PostgresServer::Shared();
    ASSERT_TRUE(server.Running()) << server.Error();
    std::string error;
    const std::string name = server.NewDatabase(error);
    // NewDatabase gives an empty name on failure and fills error with the reason.
    ASSERT_FALSE(name.empty()) << error;
    const QString uri = QString::fromStdString(server.Uri(name));

    // Both instances use the same URI, so whatever one writes the other must read.
    const auto first = Start(uri);
    const auto second = Start(uri);
    ASSERT_TRUE(first->Running()) << first->Errors().toStdString();
    ASSERT_TRUE(second->Running()) << second->Errors().toStdString();

    // The account is registered through the first instance only; %40 in the form body is the
    // encoded @ of the address used at login.
    const auto [status, page] = PostForm(SettingsFor(first->Port(), {}).BaseAddress + QStringLiteral("/rejestracja"),
                                         "email=ola%40poczta.pl&password=haslo", Certs().CaFile());
    EXPECT_EQ(status, 200);
    ASSERT_TRUE(page.contains(QStringLiteral("Konto zostało utworzone. Możesz zalogować się w programie.")))
        << page.toStdString();

    QStringList messages;
    QStringList opened;
    UserPrompt prompt;
    // Messages are collected and every question is declined.
    prompt.Inform = [&messages](const QString& text) { messages << text; };
    prompt.Ask = [](const QString&) { return false; };
    OnlineSession session(SettingsFor(second->Port(), Certs().CaFile()), keys_,
                          folder_.filePath(QStringLiteral("r.sqlite3")), prompt);
    // The results address is recorded instead of opened, and reported as opened.
    session.SetUrlOpener([&opened](const QString& address) {
        opened << address;
        return true;
    });
    // Login and upload go through the second instance, so they only succeed if the account made by
    // the first is in the shared database.
    ASSERT_TRUE(session.LogIn(QStringLiteral("ola@poczta.pl"), QStringLiteral("haslo")));
    ASSERT_TRUE(session.UploadCompletedRun(5123, 4100, 6200, 3000, 2500, QStringLiteral("Procesor łódzki"),
                                           QStringLiteral("8192 MB"), QStringLiteral("Dysk A"),
                                           QStringLiteral("Mesa llvmpipe"), QStringLiteral("Debian GNU/Linux 12")));
    ASSERT_TRUE(session.MojeWynikiBtnClick());
    ASSERT_EQ(opened.size(), 1);
    // Cuts off as many characters as the second instance's base address has, leaving the path that
    // is then joined to each instance's own base address below.
    const QString path = opened[0].mid(SettingsFor(second->Port(), {}).BaseAddress.size());

    const QString copy = folder_.filePath(QStringLiteral("copy.sqlite3"));
    QProcess copier;
    // A separate run of the service binary writes the PostgreSQL database into an SQLite file; the
    // test allows it 30 seconds.
    copier.start(ProgramFolder() + QStringLiteral("kestrova-service"), {QStringLiteral("--copy-database"), uri, copy});
    ASSERT_TRUE(copier.waitForFinished(30000));
    EXPECT_EQ(copier.exitCode(), 0) << copier.readAllStandardError().toStdString();
    // The copy is served by a third instance whose --database names the SQLite file.
    const auto fromCopy = Start(copy);
    ASSERT_TRUE(fromCopy->Running()) << fromCopy->Errors().toStdString();

    // Every instance, the copy included, must return the same page with each uploaded number and
    // text.
    for (const ServiceProcess* service : {first.get(), second.get(), fromCopy.get()}) {
        const auto [code, results] = Get(SettingsFor(service->Port(), {}).BaseAddress + path, Certs().CaFile());
        EXPECT_EQ(code, 200) << service->Port();
        for (const char* text : {"5123", "4100", "6200", "3000", "2500", "Procesor łódzki", "Debian GNU/Linux 12"})
            EXPECT_TRUE(results.contains(QString::fromUtf8(text))) << text << " from " << service->Port();
    }
}
