/*
 * Runs the online account: ping, log-in, result upload, version check and the stored login. Every
 * request goes through client_ as name=value lines starting with an action, and replies are plain
 * text compared with fixed tokens. loggedIn_ and userId_ hold the login, resultsUploaded_ stops a
 * second upload, and messages go through prompt_, whose callbacks may be empty. LogIn, Start1,
 * Start2 and uploads ping first, so nothing more is sent to an unreachable service.
 */
#include "online/OnlineSession.h"

#include "common/GatewayDigest.h"
#include "common/Version.h"
#include "platform/Shell.h"

#include <utility>

namespace
{
// Any other reply to a log-in is taken as the user's id.
bool IsLoginFailure(const QString& reply)
{
    return reply.isEmpty() || reply == QLatin1String("ERROR") || reply == QLatin1String("0") ||
           reply == QLatin1String("-1");
}
} // namespace

OnlineSession::OnlineSession(const ServiceSettings& settings, PasswordKeyStore& keys, const QString& registryPath,
                             UserPrompt prompt)
    : settings_(settings), client_(settings), store_(registryPath, settings.StoreKey, keys), prompt_(std::move(prompt)),
      openUrl_([this](const QString& address) {
          // xdg-open may start and only then find no browser: that is told
          // when it ends, through the prompt of the moment of opening.
          return Shell::OpenUrl(address, [tell = prompt_.NoBrowser, address](bool opened) {
              if (!opened && tell)
                  tell(address);
          });
      })
{
}

void OnlineSession::Inform(const QString& text)
{
    // With no Inform callback, messages are dropped.
    if (prompt_.Inform)
        prompt_.Inform(text);
}

bool OnlineSession::Ask(const QString& text)
{
    // With no Ask callback the answer is no.
    return prompt_.Ask && prompt_.Ask(text);
}

void OnlineSession::OpenAddress(const QString& address)
{
    // A false return means opening failed at once; later failures come through the callback built
    // in the constructor.
    if (!openUrl_(address) && prompt_.NoBrowser)
        prompt_.NoBrowser(address);
}

bool OnlineSession::PostPing()
{
    const std::optional<QString> reply = client_.Post({QStringLiteral("action=ping")});
    // Only the exact reply OK counts as reachable.
    return reply && *reply == QLatin1String("OK");
}

bool OnlineSession::ApplyLoginReply(const QString& email, const std::optional<QString>& reply)
{
    // On failure neither userEmail_ nor userId_ changes.
    if (!reply || IsLoginFailure(*reply))
        return false;
    userEmail_ = email;
    // The reply text becomes the id sent as the user field of uploads and used for the results
    // page address.
    userId_ = *reply;
    return true;
}

std::optional<QString> OnlineSession::PostLoginRequest(const QString& email, const QString& password)
{
    // The password goes out only as the GatewayDigest::Password digest with the service salt.
    return client_.Post({QStringLiteral("action=login"), QStringLiteral("email=") + email,
                         QStringLiteral("password=") + GatewayDigest::Password(password, settings_.ServiceSalt)});
}

void OnlineSession::PostLogin(const QString& email, const QString& password)
{
    const std::optional<QString> reply = PostLoginRequest(email, password);
    // Known failure replies get their own message; no reply or an empty one shows nothing here.
    if (ApplyLoginReply(email, reply))
        Inform(QStringLiteral("Zalogowano pomyślnie."));
    else if (reply && *reply == QLatin1String("ERROR"))
        Inform(QStringLiteral("Wystąpił błąd!"));
    else if (reply && *reply == QLatin1String("0"))
        Inform(QStringLiteral("Niepoprawne dane!"));
    else if (reply && *reply == QLatin1String("-1"))
        Inform(QStringLiteral("Nie ma takiego użytkownika!"));
}

void OnlineSession::PostLoginSilent(const QString& email, const QString& password)
{
    ApplyLoginReply(email, PostLoginRequest(email, password));
}

bool OnlineSession::PostTest(const QString& user, const QString& cpu, const QString& hdd, const QString& ram,
                             const QString& gpu2d, const QString& gpu3d, const QString& cpuinfo, const QString& raminfo,
                             const QString& hddinfo, const QString& gpuinfo, const QString& osinfo)
{
    if (!loggedIn_)
        return false;
    const std::optional<QString> reply = client_.Post({
        QStringLiteral("action=save"),
        QStringLiteral("user=") + user,
        QStringLiteral("cpu=") + cpu,
        QStringLiteral("hdd=") + hdd,
        QStringLiteral("ram=") + ram,
        QStringLiteral("gpu2d=") + gpu2d,
        QStringLiteral("gpu3d=") + gpu3d,
        QStringLiteral("cpuinfo=") + cpuinfo,
        QStringLiteral("raminfo=") + raminfo,
        QStringLiteral("hddinfo=") + hddinfo,
        QStringLiteral("gpuinfo=") + gpuinfo,
        QStringLiteral("osinfo=") + osinfo,
        QStringLiteral("version=") + GetVersionString(),
    });
    // Any non-empty reply other than ERROR counts as saved.
    if (!reply || reply->isEmpty() || *reply == QLatin1String("ERROR"))
        return false;
    // Stops UploadCompletedRun from sending the same results again.
    resultsUploaded_ = true;
    return true;
}

bool OnlineSession::SprawdzWersje(const QString& localVersion)
{
    const std::optional<QString> reply = client_.Post({QStringLiteral("action=version")});
    // Any reply different from the local version string counts as newer; there is no ordering of
    // versions.
    if (!reply || *reply == localVersion)
        return false;
    if (!Ask(QStringLiteral("Dostępna jest nowa wersja programu. Czy chcesz ją pobrać?")))
        return false;
    OpenAddress(settings_.DownloadPageAddress());
    // True only when the user agreed and opening the download page was attempted.
    return true;
}

std::optional<StoredLogin::Credentials> OnlineSession::WczytajLogin()
{
    std::optional<StoredLogin::Credentials> stored = store_.Load();
    // Clearing the id means only a fresh successful log-in sets it again; LogOut relies on this.
    userId_.clear();
    return stored;
}

bool OnlineSession::ZapiszLogin(const QString& email, const QString& password)
{
    return store_.Save(email, password);
}

void OnlineSession::UsunLogin()
{
    store_.Remove();
}

bool OnlineSession::LogIn(const QString& email, const QString& password)
{
    if (loggedIn_)
        return true;
    if (!PostPing()) {
        Inform(QStringLiteral("Brak połączenia z Internetem."));
        return false;
    }
    PostLogin(email, password);
    // PostLogin sets userId_ only on success, so an empty id means the log-in failed.
    if (userId_.isEmpty())
        return false;
    loggedIn_ = true;
    // Without a keyring the password is never stored; the user should know
    // why it has to be typed again next time.
    if (!ZapiszLogin(email, password) && !toldPasswordNotKept_) {
        toldPasswordNotKept_ = true;
        Inform(QStringLiteral("Hasło nie zostanie zapamiętane, ponieważ w systemie nie działa pęk kluczy "
                              "(bezpieczny magazyn haseł)."));
    }
    return true;
}

std::optional<StoredLogin::Credentials> OnlineSession::LogOut()
{
    // Order: drop the flag, remove the stored login, then reload the store, which also clears
    // userId_.
    loggedIn_ = false;
    UsunLogin();
    return WczytajLogin();
}

void OnlineSession::Start1(const QString& email, const QString& password)
{
    // Silent: no messages are shown. When already logged in no request is sent, but the login is
    // saved again.
    if (!loggedIn_ && PostPing())
        PostLoginSilent(email, password);
    if (!userId_.isEmpty()) {
        loggedIn_ = true;
        ZapiszLogin(email, password);
    }
}

bool OnlineSession::Start2(const QString& localVersion)
{
    return PostPing() && SprawdzWersje(localVersion);
}

bool OnlineSession::UploadCompletedRun(int cpu, int hdd, int ram, int gpu2d, int gpu3d, const QString& cpuinfo,
                                       const QString& raminfo, const QString& hddinfo, const QString& gpuinfo,
                                       const QString& osinfo)
{
    // At most one upload per session, and only while logged in with the service reachable.
    if (resultsUploaded_ || !loggedIn_ || !PostPing())
        return false;
    // Scores are sent as decimal text.
    return PostTest(userId_, QString::number(cpu), QString::number(hdd), QString::number(ram), QString::number(gpu2d),
                    QString::number(gpu3d), cpuinfo, raminfo, hddinfo, gpuinfo, osinfo);
}

QString OnlineSession::ResultsAssignedCaption() const
{
    return QStringLiteral("Wyniki przypisano do Twojego konta w portalu ") + settings_.Host() + QLatin1Char('.');
}

std::optional<QString> OnlineSession::ResultsPageAddress() const
{
    if (!loggedIn_)
        return std::nullopt;
    // The address is built from the id the log-in reply gave.
    return settings_.ResultsPageAddress(userId_);
}

bool OnlineSession::MojeWynikiBtnClick()
{
    const std::optional<QString> address = ResultsPageAddress();
    if (!address)
        return false;
    OpenAddress(*address);
    return true;
}

void OnlineSession::DralminBtnClick()
{
    OpenAddress(settings_.SiblingPageAddress());
}

void OnlineSession::OpenFrontPage()
{
    // The front page opens only when logged out, when line2 on the account page shows it as a
    // link.
    if (!loggedIn_)
        OpenAddress(settings_.FrontPageAddress());
}
