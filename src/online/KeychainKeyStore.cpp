/*
 * Keeps the key for sealing passwords in the desktop keyring through QtKeychain. Each read, write
 * or delete runs synchronously through RunJob, within a time limit. Key reads the stored key and,
 * when asked to, makes and stores a new one.
 */
#include "online/KeychainKeyStore.h"

#include "online/PasswordSealer.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace
{
// Runs a job to its end. When the keeper does not answer in time the job is
// released to delete itself once it finishes, and the call counts as failed.
bool RunJob(std::unique_ptr<QKeychain::Job>& job)
{
    // Auto-delete stays off while waiting, so the job remains valid for error() and for the
    // caller's reads of its data.
    job->setAutoDelete(false);
    // No fallback to unprotected storage when the keyring is unavailable.
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&done, &loop] {
        done = true;
        loop.quit();
    });
    // The timer belongs to the loop, so it cannot fire after the loop is gone.
    QTimer::singleShot(KeychainKeyStore::kTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // finished may already have fired during start.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        // After a time-out the job is cut off from the loop and handed over to delete itself, so
        // the unique_ptr does not destroy a running job.
        job->disconnect(&loop);
        job->setAutoDelete(true);
        job.release();
        return false;
    }
    return job->error() == QKeychain::NoError;
}
} // namespace

KeychainKeyStore::KeychainKeyStore(QString service, QString entry)
    : service_(std::move(service)), entry_(std::move(entry))
{
}

std::optional<QByteArray> KeychainKeyStore::Key(bool create)
{
    {
        std::unique_ptr<QKeychain::Job> job = std::make_unique<QKeychain::ReadPasswordJob>(service_);
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(job.get());
        read->setKey(entry_);
        // A stored key is used only at exactly the expected size; anything else is treated like no
        // key.
        if (RunJob(job) && read->binaryData().size() == PasswordSealer::kKeyBytes)
            return read->binaryData();
    }
    if (!create)
        return std::nullopt;
    const QByteArray key = PasswordSealer::NewKey();
    if (key.isEmpty())
        return std::nullopt;
    std::unique_ptr<QKeychain::Job> job = std::make_unique<QKeychain::WritePasswordJob>(service_);
    auto* write = static_cast<QKeychain::WritePasswordJob*>(job.get());
    write->setKey(entry_);
    write->setBinaryData(key);
    // When the write fails the new key is not returned, so nothing gets sealed with a key that was
    // never kept.
    if (!RunJob(job))
        return std::nullopt;
    return key;
}

void KeychainKeyStore::Remove()
{
    std::unique_ptr<QKeychain::Job> job = std::make_unique<QKeychain::DeletePasswordJob>(service_);
    static_cast<QKeychain::DeletePasswordJob*>(job.get())->setKey(entry_);
    // The outcome is ignored.
    RunJob(job);
}
