#include "run/LineBuffer.h"

#include "common/WholeWrite.h"
#include "common/Windows1250.h"
#include "run/RunError.h"

#include <QFile>
#include <QFileInfo>

LineBuffer::LineBuffer() : owner_(std::this_thread::get_id()) {}

void LineBuffer::Append(const QString& line)
{
    std::unique_lock lock(mutex_);
    if (std::this_thread::get_id() == owner_) {
        AddLine(line);
        return;
    }
    Request request{line, false};
    pending_.push_back(&request);
    served_.wait(lock, [&request] { return request.done; });
}

int LineBuffer::ServePending()
{
    int served = 0;
    for (;;) {
        std::lock_guard lock(mutex_);
        if (pending_.empty())
            break;
        Request* request = pending_.front();
        pending_.pop_front();
        AddLine(request->line);
        request->done = true;
        ++served;
        // Each waiting worker checks its own request; wake them all.
        served_.notify_all();
    }
    return served;
}

void LineBuffer::AddLine(const QString& line)
{
    text_.append(Windows1250::Encode(line));
    text_.append("\r\n", 2);
    ++lines_;
}

void LineBuffer::Clear()
{
    std::lock_guard lock(mutex_);
    text_.clear();
    lines_ = 0;
}

QByteArray LineBuffer::Text() const
{
    std::lock_guard lock(mutex_);
    return text_;
}

int LineBuffer::LineCount() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

void LineBuffer::WriteToFile(const DataFolder& folder, const QString& path) const
{
    const QByteArray text = Text();
    // Written whole and renamed into place: a full disk leaves no short file
    // behind as if it were complete.
    QString reason;
    if (!folder.Replace(
            path,
            [&text](QFile& file) {
                return WholeWrite::Write(file, text.constData(), text.size()) && WholeWrite::Flush(file);
            },
            &reason)) {
        // The box keeps the runtime's own words with the reason; the test's
        // slot says it in Polish, naming the file alone.
        const QString why = DataFolder::WhyNotCreated(path, reason);
        throw RunError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, why),
                       QStringLiteral("Nie można utworzyć pliku \"%1\". %2").arg(QFileInfo(path).fileName(), why));
    }
}
