/*
 * Builds the account page from absolutely placed labels and edits, and switches it between the
 * logged-out form and the logged-in view by reading OnlineSession. MojeKontoBtnClick is the one
 * place that sets texts, visibility and the button picture; it runs on construction, after Start1
 * and after each log-in or log-out. The button is a QLabel made clickable by an event filter, with
 * pictures from the picture_ callback. hoverLatch_ records whether the highlighted picture is
 * shown, so the picture changes only when that state changes.
 */
#include "online/AccountPage.h"

#include "online/OnlineSession.h"
#include "skin/SkinLayout.h"
#include "skin/SkinPalette.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWindow>

namespace
{
constexpr int kLogInPicture = 15;
constexpr int kLogOutPicture = 16;
constexpr int kLogInHovered = 17;
constexpr int kLogOutHovered = 18;
constexpr int kButtonTopLoggedIn = 146;
constexpr int kButtonTopLoggedOut = 304;
constexpr int kEditWidth = 300;
constexpr int kEditHeight = 24;
// Read from SkinLayout during static initialisation; everything on the page is centred against it.
const int kPageWidth = SkinLayout::Page().width();

// Text is centred in the given rectangle, white on a transparent background.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& geometry, int pointSize, bool bold)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("DejaVu Sans"), pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

// Centred horizontally: with a 585-pixel page, (585 - 300) / 2 = 142. The background matches the
// page colour, so only the frame shows the edit's extent.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int top, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry((kPageWidth - kEditWidth) / 2, top, kEditWidth, kEditHeight);
    edit->setAlignment(Qt::AlignCenter);
    edit->setMaxLength(maxLength);
    edit->setFrame(false);
    edit->setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    edit->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: #7CFF82; border: none; }").arg(SkinPalette::Page().name()));
    return edit;
}

// The frame is 4 pixels larger than the edit on every side and lets clicks through to the edit.
QLabel* MakeFrame(QWidget* parent, const char* name, const QLineEdit* around)
{
    auto* frame = new QLabel(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(around->geometry().adjusted(-4, -4, 4, 4));
    frame->setStyleSheet(QStringLiteral("border: 2px solid #7CC4FF; border-radius: 4px; background: transparent;"));
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    return frame;
}
} // namespace

AccountPage::AccountPage(OnlineSession& session, std::function<QPixmap(int entry)> picture, QWidget* parent)
    : QWidget(parent), session_(session), picture_(std::move(picture))
{
    setObjectName(QStringLiteral("MojeKontoTab"));
    setFixedSize(SkinLayout::Page().size());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SkinPalette::Page());
    setPalette(pal);
    // Mouse tracking makes mouseMoveEvent arrive without a pressed button, so BackgroundMouseMoved
    // is emitted on plain moves.
    setMouseTracking(true);

    line1_ = MakeLabel(this, "MojeKontoLbl1", QRect(0, 40, kPageWidth, 24), 11, false);
    line2_ = MakeLabel(this, "MojeKontoLbl2", QRect(0, 70, kPageWidth, 32), 15, true);
    line3_ = MakeLabel(this, "MojeKontoLbl3", QRect(0, 108, kPageWidth, 24), 11, false);
    loginLabel_ = MakeLabel(this, "LoginLbl", QRect(0, 156, kPageWidth, 20), 10, false);
    loginLabel_->setText(QStringLiteral("adres e-mail"));
    loginEdit_ = MakeEdit(this, "LoginEdt", 182, 66);
    passwordLabel_ = MakeLabel(this, "HasloLbl", QRect(0, 226, kPageWidth, 20), 10, false);
    passwordLabel_->setText(QStringLiteral("hasło użytkownika"));
    passwordEdit_ = MakeEdit(this, "HasloEdt", 252, 32);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    frame1_ = MakeFrame(this, "Obwodka1", loginEdit_);
    frame2_ = MakeFrame(this, "Obwodka2", passwordEdit_);
    // The frames overlap the edits and were created after them; lowering keeps the edits drawn on
    // top.
    frame1_->lower();
    frame2_->lower();

    button_ = new QLabel(this);
    button_->setObjectName(QStringLiteral("ZalogujBtn"));
    // Without tracking, MouseMove would reach the filter only while a button is held.
    button_->setMouseTracking(true);
    button_->setCursor(Qt::PointingHandCursor);
    button_->installEventFilter(this);
    // line2 is a link to the front page when logged out and a handle for moving the window when
    // logged in.
    line2_->setMouseTracking(true);
    line2_->installEventFilter(this);

    // Enter in either edit acts like clicking the button.
    connect(loginEdit_, &QLineEdit::returnPressed, this, &AccountPage::ZalogujBtnClick);
    connect(passwordEdit_, &QLineEdit::returnPressed, this, &AccountPage::ZalogujBtnClick);

    // Sets the first texts, visibility and button picture.
    MojeKontoBtnClick();
}

QString AccountPage::LoginText() const
{
    return loginEdit_->text();
}

QString AccountPage::PasswordText() const
{
    return passwordEdit_->text();
}

void AccountPage::ApplyEdits(const QString& login, const QString& password)
{
    loginEdit_->setText(login);
    passwordEdit_->setText(password);
}

void AccountPage::WczytajLogin()
{
    // The edits are filled only when the session returns stored credentials.
    if (const auto stored = session_.WczytajLogin())
        ApplyEdits(stored->Login, stored->Password);
}

void AccountPage::Start1()
{
    session_.Start1(LoginText(), PasswordText());
    // Start1 may have logged in, so the page is redrawn.
    MojeKontoBtnClick();
}

void AccountPage::SetButtonPicture(int entry)
{
    // Without a picture source or picture, a null pixmap and a 191 x 48 size keep a clickable
    // area.
    const QPixmap pixmap = picture_ ? picture_(entry) : QPixmap();
    button_->setPixmap(pixmap);
    const QSize size = pixmap.isNull() ? QSize(191, 48) : pixmap.size();
    // When logged in the form is hidden, so the button moves up to top 146; logged out it sits at
    // 304, below the form.
    const int top = session_.LoggedIn() ? kButtonTopLoggedIn : kButtonTopLoggedOut;
    // Centred: a 191-pixel button on a 585-pixel page starts at (585 - 191) / 2 = 197.
    button_->setGeometry((kPageWidth - size.width()) / 2, top, size.width(), size.height());
}

void AccountPage::MojeKontoBtnClick()
{
    const bool in = session_.LoggedIn();
    if (in) {
        line1_->setText(QStringLiteral("Aktualnie jesteś zalogowany jako:"));
        line2_->setText(session_.UserEmail());
        line3_->setText(QStringLiteral("Aby wylogować się, naciśnij poniższy przycisk"));
    } else {
        line1_->setText(QStringLiteral("Aby gromadzić wyniki z programu Kestrova, zarejestruj się na:"));
        line2_->setText(session_.Settings().FrontPageAddress());
        line3_->setText(QStringLiteral("lub zaloguj się, wpisując poniżej adres e-mail i hasło"));
    }
    // The pointing cursor shows only while line2 is a link.
    line2_->setCursor(in ? Qt::ArrowCursor : Qt::PointingHandCursor);
    for (QWidget* w :
         {static_cast<QWidget*>(loginLabel_), static_cast<QWidget*>(passwordLabel_), static_cast<QWidget*>(loginEdit_),
          static_cast<QWidget*>(passwordEdit_), static_cast<QWidget*>(frame1_), static_cast<QWidget*>(frame2_)})
        w->setVisible(!in);
    // The plain picture replaces any highlight, so the next move over the button highlights again.
    hoverLatch_ = false;
    SetButtonPicture(in ? kLogOutPicture : kLogInPicture);
}

void AccountPage::ZalogujBtnClick()
{
    if (session_.LoggedIn()) {
        // LogOut removes the stored login and reloads the store; whatever it still returns goes
        // into the edits.
        const auto emptied = session_.LogOut();
        if (emptied)
            ApplyEdits(emptied->Login, emptied->Password);
        MojeKontoBtnClick();
        emit AccountStateChanged();
    } else if (session_.LogIn(LoginText(), PasswordText())) {
        MojeKontoBtnClick();
        emit AccountStateChanged();
    }
}

void AccountPage::ResetHover()
{
    // Returns early unless highlighted, so background moves do not reset the pixmap each time.
    if (!hoverLatch_)
        return;
    hoverLatch_ = false;
    SetButtonPicture(session_.LoggedIn() ? kLogOutPicture : kLogInPicture);
}

bool AccountPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == button_) {
        // Only the first move after a reset switches to the highlighted picture.
        if (event->type() == QEvent::MouseMove && !hoverLatch_) {
            SetButtonPicture(session_.LoggedIn() ? kLogOutHovered : kLogInHovered);
            hoverLatch_ = true;
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                   button_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            ZalogujBtnClick();
            return true;
        }
    } else if (watched == line2_ &&
               (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress)) {
        // Only mouse events may be read as such: the line also gets cursor, paint and other events.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Logged out: a left release opens the front page address shown in line2.
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && !session_.LoggedIn()) {
            session_.OpenFrontPage();
            return true;
        }
        // Logged in: a left press starts a system move of the window; the event is consumed either
        // way.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && session_.LoggedIn()) {
            // Like the skin's background: the frameless main window moves with the pointer.
            if (QWindow* handle = window()->windowHandle())
                handle->startSystemMove();
            return true;
        }
    }
    // All other events go on as usual.
    return QWidget::eventFilter(watched, event);
}

void AccountPage::mouseMoveEvent(QMouseEvent* event)
{
    // Emitted before the base handling, on every move over the page's own background.
    emit BackgroundMouseMoved();
    QWidget::mouseMoveEvent(event);
}
