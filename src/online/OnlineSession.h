#pragma once

#include "online/GatewayClient.h"
#include "online/PasswordKeyStore.h"
#include "online/ServiceSettings.h"
#include "online/StoredLogin.h"
#include "online/UserPrompt.h"

#include <QString>

#include <functional>
#include <optional>

// The main window's side of the web service: the login state, the stored
// login, the upload of a run, the results page and the version check. Owns
// the gateway client. Every request is synchronous (see GatewayClient).
class OnlineSession
{
public:
    OnlineSession(const ServiceSettings& settings, PasswordKeyStore& keys, const QString& registryPath,
                  UserPrompt prompt);

    const ServiceSettings& Settings() const { return settings_; }
    GatewayClient& Client() { return client_; }
    // Where web addresses go; the desktop's browser unless replaced. False
    // from the opener: nothing could show the address (the prompt says so).
    void SetUrlOpener(std::function<bool(const QString&)> opener) { openUrl_ = std::move(opener); }

    bool LoggedIn() const { return loggedIn_; }
    const QString& UserId() const { return userId_; }
    const QString& UserEmail() const { return userEmail_; }
    bool ResultsUploaded() const { return resultsUploaded_; }

    // Gateway actions.
    bool PostPing();
    void PostLogin(const QString& email, const QString& password);
    void PostLoginSilent(const QString& email, const QString& password);
    // Uploads a run while logged in; true when the service stored it.
    bool PostTest(const QString& user, const QString& cpu, const QString& hdd, const QString& ram, const QString& gpu2d,
                  const QString& gpu3d, const QString& cpuinfo, const QString& raminfo, const QString& hddinfo,
                  const QString& gpuinfo, const QString& osinfo);
    // Asks for the newest version; on a difference offers the download page.
    // True when the user chose to download: the page is open, the program ends.
    bool SprawdzWersje(const QString& localVersion);

    // Stored login. WczytajLogin gives what should fill the two edits (nothing:
    // leave them as they are) and always clears UserId.
    std::optional<StoredLogin::Credentials> WczytajLogin();
    // True when the password was kept (there is a keyring to seal it with).
    bool ZapiszLogin(const QString& email, const QString& password);
    void UsunLogin();

    // The login button while logged out: true when now logged in. The first
    // login of a run that cannot keep the password says so.
    bool LogIn(const QString& email, const QString& password);
    // The login button while logged in: what the emptied edits should show.
    std::optional<StoredLogin::Credentials> LogOut();

    // Start-up: silent login with the edits' texts, then the version check.
    void Start1(const QString& email, const QString& password);
    // True when the user chose to download the new version: end the program.
    bool Start2(const QString& localVersion);

    // A new run starts: its results are not uploaded yet.
    void NewRun() { resultsUploaded_ = false; }
    // The end of a complete run: ping, then the upload unless done already.
    // True when the results are now assigned to the account.
    bool UploadCompletedRun(int cpu, int hdd, int ram, int gpu2d, int gpu3d, const QString& cpuinfo,
                            const QString& raminfo, const QString& hddinfo, const QString& gpuinfo,
                            const QString& osinfo);
    // Caption of PrzypisanoWynikiLbl.
    QString ResultsAssignedCaption() const;

    // Nothing while logged out.
    std::optional<QString> ResultsPageAddress() const;
    // MojeWynikiBtnClick / Label1Click: opens the results page and gives true
    // while logged in; false means the account tab should be shown instead.
    bool MojeWynikiBtnClick();
    // DralminBtnClick.
    void DralminBtnClick();
    // MojeKontoLbl2Click: the front page, only while logged out.
    void OpenFrontPage();

private:
    void Inform(const QString& text);
    bool Ask(const QString& text);
    void OpenAddress(const QString& address);
    // The "action=login" request; the reply, nothing when none came.
    std::optional<QString> PostLoginRequest(const QString& email, const QString& password);
    bool ApplyLoginReply(const QString& email, const std::optional<QString>& reply);

    ServiceSettings settings_;
    GatewayClient client_;
    StoredLogin store_;
    UserPrompt prompt_;
    std::function<bool(const QString&)> openUrl_;
    bool loggedIn_ = false;
    QString userId_;
    QString userEmail_;
    bool resultsUploaded_ = false;
    bool toldPasswordNotKept_ = false;
};
