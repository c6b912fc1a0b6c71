#pragma once

#include <QImage>
#include <QPixmap>

#include <future>
#include <map>
#include <vector>

// The main window's picture collection, addressed by entry number: button
// faces in every state, the information panel's pictures, the slot marks and
// the test picture of the picture workloads. Everything is drawn in code when
// the collection is built.
//
// Entry 73, the 1024 x 768 test picture, is computed on a worker thread
// started by the constructor; the first Image(73) or Picture(73) waits for it.
// Build and use the collection on the GUI thread (it needs a QGuiApplication).
class Grafika
{
public:
    static constexpr int kTestPicture = 73;
    // The pending-slot hourglass while its test runs: the sand runs down over
    // this many frames, then the glass starts again.
    static constexpr int kHourglassFrames = 8;

    Grafika();
    ~Grafika();
    Grafika(const Grafika&) = delete;
    Grafika& operator=(const Grafika&) = delete;

    // A null pixmap or image for an entry the program does not use.
    QPixmap Picture(int entry) const;
    QImage Image(int entry) const;
    bool Has(int entry) const;
    // Frame 0 .. kHourglassFrames - 1 of the running hourglass (entry 65's size);
    // other numbers wrap round.
    QPixmap HourglassFrame(int frame) const;

    // Every entry the program uses, ascending.
    static std::vector<int> Entries();

private:
    void AddButtons();
    void AddInfoPanel();
    void AddMarks();

    std::vector<QPixmap> hourglassFrames_;
    std::map<int, QImage> images_;
    mutable std::map<int, QPixmap> pixmaps_; // converted on first use
    mutable std::shared_future<QImage> testPicture_;
};
