#pragma once

#include "common/DiskResultNames.h"
#include "hdd/DiskMeasurement.h"
#include "hdd/HddConfig.h"

#include <QObject>
#include <QString>

#include <thread>

class HddWindow;

// Runs the measurement on a thread of its own while the window shows its
// progress, stores the three results (all or none) and ends the program.
class HddController : public QObject
{
    Q_OBJECT
public:
    // Busy: another hdd measures in the same data folder (nothing is touched).
    // StoreUnusable: the user store cannot take results, so nothing is measured.
    enum Exit : int {
        Success = 0,
        Failed = 1,
        NoSpace = 3,
        Busy = DiskResultNames::kBusyExitCode,
        StoreUnusable = 5,
        Terminated = 143
    };
    // How long a message stays on screen before the program ends.
    static constexpr int kMessageMs = 4000;

    // resultKey: where the results (or the reason there are none) are stored;
    // token: stored with them, so the program that started this run knows
    // them for its own (empty when started by hand).
    HddController(HddConfig config, HddWindow& window, QString resultKey, QString token = QString());
    ~HddController() override;

    void Start();
    // True once the measurement has ended (results stored or not).
    bool IsFinished() const { return finished_; }
    // The program's exit code once finished.
    int ExitCode() const { return exitCode_; }

    // The line of the window for a phase.
    static QString PhaseText(DiskMeasurement::Phase phase, const HddConfig& config);
    // Removes the results, reason and token of an earlier run, so that
    // nothing old can be taken for this run's.
    static void ClearResults(const QString& key);
    // Removes the two test files (also those an interrupted run left, in
    // any mode), never through a link.
    static void RemoveFiles(const HddConfig& config);
    void RemoveFiles() const { RemoveFiles(config_); }
    // Stores wynik1..3 and the token in one transaction; false when nothing
    // was stored.
    static bool StoreResults(const QString& key, const DiskMeasurement::Outcome& outcome, const QString& token);

private:
    void Finish(const DiskMeasurement::Outcome& outcome, bool stored);
    void EndAfterMessage(const QString& text, int code);

    HddConfig config_;
    HddWindow& window_;
    QString resultKey_;
    QString token_;
    bool finished_ = false;
    int exitCode_ = Failed;
    std::thread worker_;
};
