#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// An installed program in a scratch folder: a copy of the real update tool,
// a stand-in for Benchmark that reports its version, a medium and the
// settings file; and the update archive of a next version, made with the
// real packing tool.
class ScratchProgram
{
public:
    ScratchProgram();

    bool Valid() const { return made_; }
    // The program folder, with a trailing '/'.
    QString Folder() const;
    QString Path(const QString& relative) const { return Folder() + relative; }
    // A folder outside the program folder for anything else.
    QString Scratch(const QString& relative) const { return root_.filePath(relative); }
    // The log the stand-ins write "pid version" lines to.
    QString Log() const { return root_.filePath(QStringLiteral("standin.log")); }

    // Points the installed programs at a service on 127.0.0.1; extra lines
    // go into the same [service] group.
    bool Configure(int port, const QString& caFile, const QString& extra = {});
    // Packs version into an archive with kestrova-pack: a changed Benchmark,
    // a changed medium and a new one (and settings and data, which the
    // packing leaves out), and bulk as media/bulk.bin when given. Gives the
    // archive's path.
    QString PackNextVersion(const QString& version, const QByteArray& bulk = {});
    // What kestrova-pack printed.
    const QByteArray& PackOutput() const { return packOutput_; }
    // The Benchmark executable of the next version.
    QByteArray NextBenchmark() const;

private:
    QTemporaryDir root_;
    QByteArray packOutput_;
    bool made_ = false;
};
