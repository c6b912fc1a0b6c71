// The stored login with the real Secret Service (run by scripts/with-test-keyring)
// and without one, against the real kestrova-service.
#include "TestPeers.h"

#include "online/KeychainKeyStore.h"
#include "online/OnlineSession.h"
#include "online/ShiftText.h"
#include "platform/UserRegistry.h"

#include <QFile>

#include "support/CertificateSuite.h"

#include <gtest/gtest.h>

using namespace TestPeers;

namespace
{

// Account created once per suite by AddUser in SetUpTestSuite.
const QString kEmail = QStringLiteral("ewa@poczta.pl");
// Contains non-ASCII letters; the store checks search the files for its UTF-8 bytes.
const QString kPassword = QStringLiteral("Pąk-Róży-42");

class StoredLoginTest : public CertificateSuite
{
protected:
    // One service and one account serve every test; if the service does not start, the user is not
    // added and SetUp fails each test.
    static void SetUpTestSuite()
    {
        EnsureApplication();
        CertificateSuite::SetUpTestSuite();
        const ServiceSettings base = SettingsFor(0, {});
        service_ = new ServiceProcess(Certs(), base.ServiceSalt, base.ClientToken, QStringLiteral("1.2.0.0"));
        if (service_->Running())
            service_->AddUser(kEmail, kPassword);
    }
    static void TearDownTestSuite()
    {
        // Deleting the ServiceProcess stops the service.
        delete service_;
        CertificateSuite::TearDownTestSuite();
    }

    void SetUp() override
    {
        ASSERT_TRUE(Certs().Made);
        ASSERT_TRUE(service_->Running());
    }

    // The registry lives in the per-test folder, so each test starts with no stored login.
    QString RegistryPath() const { return folder_.filePath(QStringLiteral("registry.sqlite3")); }

    // A fresh session over the same store: what a restart of the program sees.
    std::unique_ptr<OnlineSession> Restart()
    {
        // Only Inform is set; messages from every session made in one test pile up in messages_.
        UserPrompt prompt;
        prompt.Inform = [this](const QString& text) { messages_ << text; };
        return std::make_unique<OnlineSession>(SettingsFor(service_->Port(), Certs().CaFile()), keys_, RegistryPath(),
                                               prompt);
    }

    // The WAL and journal side files are read as well, so a password still only in a side file is
    // found too; missing files are skipped.
    QByteArray StoreBytes() const
    {
        QByteArray all;
        for (const char* suffix : {"", "-wal", "-journal"}) {
            QFile f(RegistryPath() + QLatin1String(suffix));
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        return all;
    }

    static ServiceProcess* service_;
    QTemporaryDir folder_;
    // Keyring entry used by every session here; LogOut is expected to remove its key.
    KeychainKeyStore keys_{QStringLiteral("Kestrova Test (tests)"), QStringLiteral("password-key")};
    QStringList messages_;
};
// Set in SetUpTestSuite, deleted in TearDownTestSuite.
ServiceProcess* StoredLoginTest::service_ = nullptr;

TEST_F(StoredLoginTest, LoginRestartAndLogout)
{
    {
        // The first session is destroyed at the end of this block, before the registry is opened
        // and read directly.
        auto first = Restart();
        // An empty store still yields a value, with empty login and password.
        const auto empty = first->WczytajLogin();
        ASSERT_TRUE(empty.has_value());
        EXPECT_TRUE(empty->Login.isEmpty() && empty->Password.isEmpty());
        ASSERT_TRUE(first->LogIn(kEmail, kPassword));
    }
    UserRegistry registry(RegistryPath());
    EXPECT_EQ(registry.ReadString(StoredLogin::Key, QStringLiteral("Login")), kEmail);
    // The password is kept as a binary Hash value, and its plain UTF-8 bytes appear nowhere in the
    // store files.
    const auto sealed = registry.ReadBinary(StoredLogin::Key, QStringLiteral("Hash"));
    ASSERT_TRUE(sealed.has_value());
    const QByteArray store = StoreBytes();
    EXPECT_FALSE(store.contains(kPassword.toUtf8()));

    auto second = Restart();
    const auto stored = second->WczytajLogin();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->Login, kEmail);
    EXPECT_EQ(stored->Password, kPassword);
    // Start1 logs in with the stored credentials, as a program start does.
    second->Start1(stored->Login, stored->Password);
    EXPECT_TRUE(second->LoggedIn());
    EXPECT_FALSE(second->UserId().isEmpty());

    // An Id value is written first so the check below proves LogOut removes Id along with Login
    // and Hash.
    registry.Write(StoredLogin::Key, QStringLiteral("Id"), RegistryValue::OfString(QStringLiteral("7")));
    const auto emptied = second->LogOut();
    EXPECT_FALSE(second->LoggedIn());
    EXPECT_TRUE(second->UserId().isEmpty());
    ASSERT_TRUE(emptied.has_value());
    EXPECT_TRUE(emptied->Login.isEmpty() && emptied->Password.isEmpty());
    for (const char* name : {"Login", "Hash", "Id"})
        EXPECT_FALSE(registry.Read(StoredLogin::Key, QString::fromLatin1(name)).has_value()) << name;
    // Key(false) finds no key after logout, so the keyring entry is gone too.
    EXPECT_FALSE(keys_.Key(false).has_value());
    // With a keyring the password is kept, so nothing more is said.
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Zalogowano pomyślnie.")});
}

// Earlier versions kept Hash as a string encoded with ShiftText and StoreKey; the session must
// decode that, and after login Hash holds a Binary value instead.
TEST_F(StoredLoginTest, ScrambledPasswordOfEarlierVersionsIsReadThenSealed)
{
    const ServiceSettings settings = SettingsFor(service_->Port(), Certs().CaFile());
    {
        UserRegistry registry(RegistryPath());
        registry.Write(StoredLogin::Key, QStringLiteral("Login"), RegistryValue::OfString(kEmail));
        registry.Write(
            StoredLogin::Key, QStringLiteral("Hash"),
            RegistryValue::OfString(ShiftText::Apply(kPassword, settings.StoreKey, ShiftText::Direction::Encode)));
    }
    auto session = Restart();
    const auto stored = session->WczytajLogin();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->Password, kPassword);
    session->Start1(stored->Login, stored->Password);
    ASSERT_TRUE(session->LoggedIn());
    UserRegistry registry(RegistryPath());
    const auto hash = registry.Read(StoredLogin::Key, QStringLiteral("Hash"));
    ASSERT_TRUE(hash.has_value());
    EXPECT_EQ(hash->type, RegistryValue::Type::Binary);
    session->LogOut();
}

// Run by ctest with a session bus address that leads nowhere.
TEST_F(StoredLoginTest, NoKeyringStoresNoPassword)
{
    // Skipped unless the bus address contains "nonexistent", which is how ctest runs this case.
    if (!qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QLatin1String("nonexistent")))
        GTEST_SKIP() << "needs a session bus that leads nowhere";
    auto session = Restart();
    ASSERT_TRUE(session->LogIn(kEmail, kPassword));
    // Without a keyring the login still succeeds, and a second message says the password will not
    // be remembered.
    EXPECT_EQ(messages_, QStringList({QStringLiteral("Zalogowano pomyślnie."),
                                      QStringLiteral("Hasło nie zostanie zapamiętane, ponieważ w systemie nie działa "
                                                     "pęk kluczy (bezpieczny magazyn haseł).")}));
    UserRegistry registry(RegistryPath());
    EXPECT_EQ(registry.ReadString(StoredLogin::Key, QStringLiteral("Login")), kEmail);
    // Only the login is stored: no Hash value, and the password bytes are in no store file.
    EXPECT_FALSE(registry.Read(StoredLogin::Key, QStringLiteral("Hash")).has_value());
    EXPECT_FALSE(StoreBytes().contains(kPassword.toUtf8()));
    // A later session finds the login but an empty password.
    const auto stored = Restart()->WczytajLogin();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->Login, kEmail);
    EXPECT_TRUE(stored->Password.isEmpty());
}

} // namespace
