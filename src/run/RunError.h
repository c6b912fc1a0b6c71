#pragma once

#include <QString>

#include <stdexcept>

// An error raised inside a stage of a run (a data file that cannot be
// written, a missing disk result). The sequencer shows its text in the
// standard error box and ends the run in its stopped form.
class RunError : public std::runtime_error
{
public:
    explicit RunError(const QString& message) : RunError(message, message) {}
    // detail: the short form a failed test's result slot shows, when it
    // differs from the message.
    RunError(const QString& message, const QString& detail)
        : std::runtime_error(message.toStdString()), message_(message), detail_(detail)
    {
    }
    const QString& Message() const { return message_; }
    const QString& Detail() const { return detail_; }

private:
    QString message_;
    QString detail_;
};
