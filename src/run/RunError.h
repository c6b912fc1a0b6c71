#pragma once

#include <QString>

#include <stdexcept>

// An error raised inside a stage of a run (a data file that cannot be
// written, a missing disk result). The sequencer shows its text in the
// standard error box and ends the run in its stopped form.
class RunError : public std::runtime_error
{
public:
    explicit RunError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};
