// The account page as a user meets it: both states, the button's pictures and
// hover latch, Enter in the edits, the second line, messages through the prompt.
#include "TestPeers.h"

#include "common/Md5Hex.h"
#include "online/AccountPage.h"
#include "online/OnlineSession.h"
#include "online/PasswordKeyStore.h"
#include "skin/Grafika.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "support/CertificateSuite.h"
#include "support/GuiTestApp.h"
#include "support/NoKeys.h"

#include <gtest/gtest.h>

#include <optional>

using namespace TestPeers;

namespace
{

// Plain pictures whose colour tells the entry.
QPixmap Plain(int entry)
{
    // The entry is coded in the red channel as entry times ten, so one picture stands for one
    // entry; red tops out at 255, so entries up to 25 fit.
    QPixmap p(191, 48);
    p.fill(QColor(entry * 10, 0, 0));
    return p;
}

// Reads back the code Plain wrote: entry 15 was filled with red 150, and 150 / 10 gives 15. Any
// pixel would do, since the whole picture is one colour.
int EntryOf(const QLabel* button)
{
    return button->pixmap().toImage().pixelColor(1, 1).red() / 10;
}

// A move carries no held button, while a press or release carries the left one, so one helper can
// hover, press and release at the point (5, 5) inside any target.
void SendMouse(QWidget* target, QEvent::Type type)
{
    const QPointF at(5, 5);
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class AccountPageTest : public CertificateSuite
{
protected:
    void SetUp() override
    {
        // Without a display the page cannot be shown, so the whole test is skipped rather than
        // failed.
        if (!EnsureGuiApp())
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(Certs().Made);
        gateway_ = std::make_unique<ScriptedGateway>(Certs());
        UserPrompt prompt;
        // Every message the session would show the user lands in messages_, so tests can compare
        // exact texts and counts.
        prompt.Inform = [this](const QString& text) { messages_ << text; };
        session_ = std::make_unique<OnlineSession>(SettingsFor(gateway_->Port(), Certs().CaFile()), keys_,
                                                   folder_.filePath(QStringLiteral("r.sqlite3")), prompt);
        // Addresses are recorded instead of opened, and reporting success keeps the page on its
        // normal path.
        session_->SetUrlOpener([this](const QString& address) {
            opened_ << address;
            return true;
        });
        // Building the page with Plain makes each button picture readable as an entry number
        // through EntryOf.
        page_ = std::make_unique<AccountPage>(*session_, &Plain);
        page_->show();
    }

    // Looks widgets up by object name; a wrong name yields a null pointer and the test crashes on
    // it.
    template <class T> T* Find(const char* name) { return page_->findChild<T*>(QLatin1String(name)); }

    QTemporaryDir folder_;
    NoKeys keys_;
    std::unique_ptr<ScriptedGateway> gateway_;
    std::unique_ptr<OnlineSession> session_;
    std::unique_ptr<AccountPage> page_;
    QStringList messages_;
    QStringList opened_;
};

TEST_F(AccountPageTest, LoggedOutPageShowsTheForm)
{
    EXPECT_EQ(page_->size(), QSize(585, 430));
    EXPECT_EQ(page_->objectName(), QStringLiteral("MojeKontoTab"));
    EXPECT_EQ(Find<QLabel>("MojeKontoLbl1")->text(),
              QStringLiteral("Aby gromadzić wyniki z programu Kestrova, zarejestruj się na:"));
    EXPECT_EQ(Find<QLabel>("MojeKontoLbl2")->text(), session_->Settings().BaseAddress);
    EXPECT_TRUE(Find<QLabel>("MojeKontoLbl2")->font().bold());
    EXPECT_EQ(Find<QLabel>("LoginLbl")->text(), QStringLiteral("adres e-mail"));
    EXPECT_EQ(Find<QLabel>("HasloLbl")->text(), QStringLiteral("hasło użytkownika"));
    auto* login = Find<QLineEdit>("LoginEdt");
    auto* password = Find<QLineEdit>("HasloEdt");
    EXPECT_EQ(login->maxLength(), 66);
    EXPECT_EQ(password->maxLength(), 32);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(login->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    for (const char* name : {"LoginLbl", "HasloLbl", "LoginEdt", "HasloEdt", "Obwodka1", "Obwodka2"})
        EXPECT_TRUE(page_->findChild<QWidget*>(QLatin1String(name))->isVisible()) << name;
    auto* button = Find<QLabel>("ZalogujBtn");
    EXPECT_EQ(button->y(), 304);
    // Entry 15 is the button's look while logged out; the logged-in look is 16.
    EXPECT_EQ(EntryOf(button), 15);

    // Colours of the skin: blue page, green text in the edits, white labels.
    const QImage shot = page_->grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(0x0E, 0x76, 0xCD));
    EXPECT_EQ(login->palette().color(QPalette::Text), QColor(0x7C, 0xFF, 0x82));
    EXPECT_EQ(Find<QLabel>("MojeKontoLbl1")->palette().color(QPalette::WindowText), QColor(Qt::white));

    // Only runs when the variable names a folder: the real skin replaces the coded pictures, and
    // pending events are handled before the grab so the saved picture shows the laid-out page.
    if (const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR"); !dir.isEmpty()) {
        Grafika skin;
        AccountPage shown(*session_, [&skin](int entry) { return skin.Picture(entry); });
        shown.show();
        QApplication::processEvents();
        shown.grab().save(QDir(dir).filePath(QStringLiteral("account-logged-out.png")));
    }

    // The second line opens the front page while logged out.
    SendMouse(Find<QLabel>("MojeKontoLbl2"), QEvent::MouseButtonRelease);
    // While logged out, releasing over the second line hands the service's base address to the
    // opener once.
    EXPECT_EQ(opened_, QStringList{session_->Settings().BaseAddress});
}

TEST_F(AccountPageTest, HoverLatchShowsTheHighlightOnceUntilTheBackground)
{
    auto* button = Find<QLabel>("ZalogujBtn");
    // Moving over the button switches it to the hovered entry 17.
    SendMouse(button, QEvent::MouseMove);
    EXPECT_EQ(EntryOf(button), 17);
    // Overwriting the picture with entry 3 shows whether a second move sets it again; entry 3
    // still showing afterwards proves the latch held.
    button->setPixmap(Plain(3)); // a second move over the button changes nothing while latched
    SendMouse(button, QEvent::MouseMove);
    EXPECT_EQ(EntryOf(button), 3);
    // Clearing the latch puts the normal entry 15 back.
    page_->ResetHover();
    EXPECT_EQ(EntryOf(button), 15);
    button->setPixmap(Plain(3));
    // Called with the latch already clear, ResetHover leaves the overwritten entry 3 in place.
    page_->ResetHover(); // latch already cleared
    EXPECT_EQ(EntryOf(button), 3);

    int background = 0;
    QObject::connect(page_.get(), &AccountPage::BackgroundMouseMoved, [&background] { ++background; });
    // A move over the page itself, not the button, is passed on as one background signal.
    SendMouse(page_.get(), QEvent::MouseMove);
    EXPECT_EQ(background, 1);
}

TEST_F(AccountPageTest, EnterInAnEditSendsTheLoginAndRoutesTheMessage)
{
    // The service answers the login with -1, which the page turns into the no-such-user message.
    gateway_->ReplyAfterPing("-1");
    auto* login = Find<QLineEdit>("LoginEdt");
    login->setText(QStringLiteral("jan@poczta.pl"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(login, &enter);
    const auto requests = gateway_->Requests();
    // Two requests are expected: the ping first, then the login itself at index 1.
    ASSERT_EQ(requests.size(), 2u);
    // The e-mail is form-encoded (@ becomes %40), and with the password edit left empty the sent
    // value is expected to equal Md5Hex of the salt alone.
    EXPECT_EQ(requests[1].Body,
              "action=login&email=jan%40poczta.pl&password=" + Md5Hex(session_->Settings().ServiceSalt).toStdString());
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Nie ma takiego użytkownika!")});
    EXPECT_FALSE(session_->LoggedIn());
    // A refused login leaves the button where the logged-out form has it.
    EXPECT_EQ(Find<QLabel>("ZalogujBtn")->y(), 304);
}

TEST_F(AccountPageTest, LoginToAServiceThatNeverAnswersShowsTheWaitCursor)
{
    SilentPort silent;
    UserPrompt prompt;
    prompt.Inform = [this](const QString& text) { messages_ << text; };
    OnlineSession session(SettingsFor(silent.Port(), Certs().CaFile()), keys_,
                          folder_.filePath(QStringLiteral("s.sqlite3")), prompt);
    // Short timeouts let the request to the silent port give up within the test.
    session.Client().SetTimeouts(600, 900);
    AccountPage page(session, &Plain);
    page.show();
    page.findChild<QLineEdit*>(QStringLiteral("LoginEdt"))->setText(QStringLiteral("jan@poczta.pl"));

    // Looked at from inside the request's wait, then again once it gave up.
    std::optional<Qt::CursorShape> during;
    // The timer can only fire if ZalogujBtnClick runs an event loop while it waits; the assertion
    // after the call returns proves that it did.
    QTimer::singleShot(300, &page, [&during] {
        during = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    });
    // Starting with no override cursor means any cursor seen during the wait was set by the click.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    page.ZalogujBtnClick();
    ASSERT_TRUE(during.has_value());
    EXPECT_EQ(*during, Qt::WaitCursor);
    // The wait cursor has to be taken off again once the request fails.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(session.LoggedIn());
    // The failed request produces exactly one message for the user.
    EXPECT_EQ(messages_.size(), 1);
}

TEST_F(AccountPageTest, LogInAndOutSwitchTheTabStates)
{
    // This time the service accepts the login.
    gateway_->ReplyAfterPing("25");
    int changed = 0;
    QObject::connect(page_.get(), &AccountPage::AccountStateChanged, [&changed] { ++changed; });
    Find<QLineEdit>("LoginEdt")->setText(QStringLiteral("jan@poczta.pl"));
    Find<QLineEdit>("HasloEdt")->setText(QStringLiteral("tajne"));
    auto* button = Find<QLabel>("ZalogujBtn");
    // A release on the button sends the login; no move precedes it, so the hover latch stays
    // clear.
    SendMouse(button, QEvent::MouseButtonRelease);

    ASSERT_TRUE(session_->LoggedIn());
    EXPECT_EQ(changed, 1);
    // No keyring in this test: the password is not kept, and the user hears why.
    EXPECT_EQ(messages_, QStringList({QStringLiteral("Zalogowano pomyślnie."),
                                      QStringLiteral("Hasło nie zostanie zapamiętane, ponieważ w systemie nie działa "
                                                     "pęk kluczy (bezpieczny magazyn haseł).")}));
    EXPECT_EQ(Find<QLabel>("MojeKontoLbl1")->text(), QStringLiteral("Aktualnie jesteś zalogowany jako:"));
    EXPECT_EQ(Find<QLabel>("MojeKontoLbl2")->text(), QStringLiteral("jan@poczta.pl"));
    EXPECT_EQ(Find<QLabel>("MojeKontoLbl3")->text(), QStringLiteral("Aby wylogować się, naciśnij poniższy przycisk"));
    for (const char* name : {"LoginLbl", "HasloLbl", "LoginEdt", "HasloEdt", "Obwodka1", "Obwodka2"})
        EXPECT_FALSE(page_->findChild<QWidget*>(QLatin1String(name))->isVisible()) << name;
    // Logged in, the button moves up to y 146 and uses entry 16, hovered 18.
    EXPECT_EQ(button->y(), 146);
    EXPECT_EQ(EntryOf(button), 16);
    SendMouse(button, QEvent::MouseMove);
    EXPECT_EQ(EntryOf(button), 18);
    page_->ResetHover();
    EXPECT_EQ(EntryOf(button), 16);
    // While logged in, the second line holds the user's e-mail and a release on it opens nothing.
    SendMouse(Find<QLabel>("MojeKontoLbl2"), QEvent::MouseButtonRelease);
    EXPECT_TRUE(opened_.isEmpty()) << "no front page while logged in";

    if (const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR"); !dir.isEmpty()) {
        Grafika skin;
        AccountPage shown(*session_, [&skin](int entry) { return skin.Picture(entry); });
        shown.show();
        QApplication::processEvents();
        shown.grab().save(QDir(dir).filePath(QStringLiteral("account-logged-in.png")));
    }

    // Clearing the log first means any request counted below could only come from logging out.
    gateway_->ClearRequests();
    SendMouse(button, QEvent::MouseButtonRelease);
    EXPECT_FALSE(session_->LoggedIn());
    EXPECT_TRUE(gateway_->Requests().empty()) << "logging out asks nothing of the service";
    // Logging out emits the state signal a second time, empties both edits and the user id, and
    // restores the logged-out button.
    EXPECT_EQ(changed, 2);
    EXPECT_TRUE(Find<QLineEdit>("LoginEdt")->text().isEmpty());
    EXPECT_TRUE(Find<QLineEdit>("HasloEdt")->text().isEmpty());
    EXPECT_TRUE(session_->UserId().isEmpty());
    EXPECT_EQ(button->y(), 304);
    EXPECT_EQ(EntryOf(button), 15);
    EXPECT_TRUE(Find<QLineEdit>("LoginEdt")->isVisible());
}

TEST_F(AccountPageTest, StartUpFillsTheEditsAndLogsInSilently)
{
    gateway_->ReplyAfterPing("8");
    // Calls WczytajLogin and then Start1, in that order, and the login succeeds with no message at
    // all, unlike the button path, which informs the user.
    page_->WczytajLogin();
    page_->Start1();
    EXPECT_TRUE(session_->LoggedIn());
    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_EQ(Find<QLabel>("ZalogujBtn")->y(), 146);
}

} // namespace
