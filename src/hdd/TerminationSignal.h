#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the GUI thread. The handler
// only writes the signal number to a pipe, which is all it may safely do.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

signals:
    void Received(int signal);

private:
    void ReadPipe();

    QSocketNotifier* notifier_ = nullptr;
};
