#pragma once

#include "common/DataFolder.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// The hidden line buffer that two CPU tests fill from eight workers.
//
// A worker's Append hands the line to the GUI thread and waits until the GUI
// thread, inside the batch's event loop (ServePending), has added it: appends
// never overlap, every line stays whole, and the hand-over itself is part of
// what those tests measure. The text is the lines in order, each followed by
// CR LF, in Windows-1250 bytes.
class LineBuffer
{
public:
    // The thread that constructs the buffer is the one that serves appends.
    LineBuffer();

    // Worker threads: hand the line over and wait. On the serving thread the
    // line is added at once.
    void Append(const QString& line);
    // Serving thread: carries out the waiting appends, one at a time.
    // Returns how many it served.
    int ServePending();

    void Clear();
    QByteArray Text() const;
    int LineCount() const;
    // Creates or replaces the file (below folder's program folder) with the
    // text; throws RunError 'Nie można utworzyć pliku "<path>". <reason>' when
    // it cannot (its detail names the file without its folder).
    void WriteToFile(const DataFolder& folder, const QString& path) const;

private:
    struct Request
    {
        QString line;
        bool done = false;
    };

    void AddLine(const QString& line);

    const std::thread::id owner_;
    mutable std::mutex mutex_;
    std::condition_variable served_;
    std::deque<Request*> pending_;
    QByteArray text_;
    int lines_ = 0;
};
