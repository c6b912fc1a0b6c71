#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

class OnlineSession;
class QLabel;
class QLineEdit;

// The content of the account page MojeKontoTab (585 x 430): the login form
// while logged out, the e-mail address and the log-out button while logged in.
// Pictures 15-18 (log in / log out, normal and highlighted) come from the skin.
class AccountPage : public QWidget
{
    Q_OBJECT
public:

    AccountPage(OnlineSession& session, std::function<QPixmap(int entry)> picture, QWidget* parent = nullptr);

    // Fills the edits from the stored login (start-up).
    void WczytajLogin();
    // Silent login with the edits' texts.
    void Start1();
    // Shows the page in the state that matches the login.
    void MojeKontoBtnClick();
    // Logs in or out (the button, Enter in an edit).
    void ZalogujBtnClick();
    // The background's mouse-move handler: puts back the plain button picture.
    void ResetHover();

    QString LoginText() const;
    QString PasswordText() const;

signals:
    // After a log-in or log-out: the main window selects its account menu entry.
    void AccountStateChanged();
    // The pointer moved over the page's own background.
    void BackgroundMouseMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ApplyEdits(const QString& login, const QString& password);
    void SetButtonPicture(int entry);

    OnlineSession& session_;
    std::function<QPixmap(int)> picture_;
    QLabel* line1_;
    QLabel* line2_;
    QLabel* line3_;
    QLabel* loginLabel_;
    QLabel* passwordLabel_;
    QLineEdit* loginEdit_;
    QLineEdit* passwordEdit_;
    QLabel* frame1_;
    QLabel* frame2_;
    QLabel* button_;
    bool hoverLatch_ = false;
};
