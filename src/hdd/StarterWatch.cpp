#include "hdd/StarterWatch.h"

#include <QSocketNotifier>

#include <unistd.h>

StarterWatch::StarterWatch(pid_t starter, QObject* parent) : QObject(parent)
{
    // Only a starter that named itself is followed: an hdd a person started
    // by hand belongs to them, whatever becomes of the shell or launcher.
    if (starter <= 0)
        return;
    const pid_t parentId = ::getppid();
    // An ended parent's children go to a reaper, so a changed parent is an
    // ended starter.
    if (parentId != starter) {
        running_ = false;
        return;
    }
    handle_ = ProcessHandle(parentId);
    // The handle is the parent's only when it still is the parent once opened.
    if (::getppid() != parentId) {
        running_ = false;
        return;
    }
    if (!handle_.IsValid())
        return; // no pidfds on this kernel: nothing to follow
    auto* notifier = new QSocketNotifier(handle_.Descriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
        notifier->setEnabled(false);
        emit StarterEnded();
    });
}
