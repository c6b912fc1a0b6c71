#include "hdd/HddController.h"

#include "common/DiskResultNames.h"
#include "hdd/HddWindow.h"
#include "platform/UserRegistry.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <cstdio>

#include <utility>

HddController::HddController(HddConfig config, HddWindow& window, QString resultKey, QString token)
    : config_(std::move(config)), window_(window), resultKey_(std::move(resultKey)), token_(std::move(token))
{
}

HddController::~HddController()
{
    // Finish runs after the worker's last step, so this join does not wait.
    if (worker_.joinable())
        worker_.join();
}

QString HddController::PhaseText(DiskMeasurement::Phase phase, const HddConfig& config)
{
    const auto mib = [](std::uint64_t bytes) { return QString::number(bytes / HddConfig::kMiB); };
    switch (phase) {
    case DiskMeasurement::Phase::Write:
        return QStringLiteral("Zapis danych: %1 MB do pliku testdata1.dat").arg(mib(config.sequentialBytes));
    case DiskMeasurement::Phase::Read:
        return QStringLiteral("Odczyt danych: %1 MB z pliku testdata1.dat").arg(mib(config.sequentialBytes));
    case DiskMeasurement::Phase::Prepare:
        return QStringLiteral("Przygotowanie pliku testdata2.dat (%1 MB) do pomiaru czasu dostępu")
            .arg(mib(config.seekFileBytes));
    case DiskMeasurement::Phase::Seek:
        return QStringLiteral("Czas dostępu: %1 odczytów po %2 KB w losowych miejscach pliku testdata2.dat")
            .arg(config.seekCount)
            .arg(config.seekBytes / 1024);
    }
    return {};
}

void HddController::ClearResults(const QString& key)
{
    UserRegistry store;
    for (const char* name : {DiskResultNames::kWrite, DiskResultNames::kRead, DiskResultNames::kSeek,
                             DiskResultNames::kReason, DiskResultNames::kToken})
        store.DeleteValue(key, QString::fromLatin1(name));
}

bool HddController::StoreResults(const QString& key, const DiskMeasurement::Outcome& outcome, const QString& token)
{
    UserRegistry store;
    // The token is written also when empty: a token another run left must
    // never end up beside these results.
    return store.WriteAll(key,
                          {{QString::fromLatin1(DiskResultNames::kWrite), RegistryValue::OfInteger(outcome.writeMs)},
                           {QString::fromLatin1(DiskResultNames::kRead), RegistryValue::OfInteger(outcome.readMs)},
                           {QString::fromLatin1(DiskResultNames::kSeek), RegistryValue::OfInteger(outcome.seekMs)},
                           {QString::fromLatin1(DiskResultNames::kToken), RegistryValue::OfString(token)}});
}

void HddController::RemoveFiles(const HddConfig& config)
{
    // Whatever their mode: a leftover made read-only would otherwise be
    // rewritten by root and then stay, 1 GiB after every run.
    config.data.Remove(config.SequentialPath(), nullptr, DataFolder::ReadOnly::Remove);
    config.data.Remove(config.SeekPath(), nullptr, DataFolder::ReadOnly::Remove);
}

void HddController::Start()
{
    // The results could not be stored: nothing is measured for nobody.
    if (const QString problem = UserRegistry().WriteError(); !problem.isEmpty()) {
        finished_ = true;
        EndAfterMessage(problem, StoreUnusable);
        return;
    }
    ClearResults(resultKey_);
    // What a killed run left goes before anything is measured or written.
    RemoveFiles();
    window_.ShowPhase(PhaseText(DiskMeasurement::Phase::Write, config_), 0);
    worker_ = std::thread([this] {
        DiskMeasurement measurement(config_);
        const DiskMeasurement::Outcome outcome = measurement.Run([this](DiskMeasurement::Phase phase, int percent) {
            QMetaObject::invokeMethod(
                &window_, [this, phase, percent] { window_.ShowPhase(PhaseText(phase, config_), percent); },
                Qt::QueuedConnection);
        });
        // Stored here rather than on the GUI thread: a SIGTERM handled there
        // ends the program at once, and the store's transaction then simply
        // does not happen or does not commit.
        const bool stored =
            outcome.status == DiskMeasurement::Status::Done && StoreResults(resultKey_, outcome, token_);
        QMetaObject::invokeMethod(
            this, [this, outcome, stored] { Finish(outcome, stored); }, Qt::QueuedConnection);
    });
}

void HddController::Finish(const DiskMeasurement::Outcome& outcome, bool stored)
{
    finished_ = true;
    // Up to 1.25 GiB that nothing reads any more, whatever the outcome.
    RemoveFiles();
    switch (outcome.status) {
    case DiskMeasurement::Status::Done:
        if (stored) {
            exitCode_ = Success;
            QCoreApplication::exit(Success);
            return;
        }
        EndAfterMessage(QStringLiteral("Nie udało się zapisać wyników testu dysku."), Failed);
        return;
    case DiskMeasurement::Status::NoSpace:
        EndAfterMessage(QStringLiteral("Za mało wolnego miejsca na dysku: test potrzebuje %1 MB, wolne jest %2 MB. "
                                       "Test dysku nie zostanie wykonany.")
                            .arg(outcome.requiredBytes / HddConfig::kMiB)
                            .arg(outcome.availableBytes / HddConfig::kMiB),
                        NoSpace);
        return;
    case DiskMeasurement::Status::Failed:
        EndAfterMessage(QStringLiteral("Test dysku nie powiódł się (%1).").arg(outcome.error), Failed);
        return;
    }
}

void HddController::EndAfterMessage(const QString& text, int code)
{
    exitCode_ = code;
    // Benchmark shows the reason with its own message about the missing results.
    UserRegistry().WriteAll(resultKey_,
                            {{QString::fromLatin1(DiskResultNames::kReason), RegistryValue::OfString(text)},
                             {QString::fromLatin1(DiskResultNames::kToken), RegistryValue::OfString(token_)}});
    // Also where the window is not seen (no display).
    std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
    window_.ShowMessage(text);
    QTimer::singleShot(kMessageMs, this, [code] { QCoreApplication::exit(code); });
}
