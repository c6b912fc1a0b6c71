#include "ScratchProgram.h"

#include "common/ProgramFolder.h"

#include "support/ScratchFiles.h"

#include <QDir>
#include <QProcess>

ScratchProgram::ScratchProgram()
{
    const QString bin = ProgramFolder();
    made_ = root_.isValid() && QDir().mkpath(Folder()) &&
            WriteFile(Path(QStringLiteral("Aktualizacja")), ReadFile(bin + QStringLiteral("Aktualizacja")), true) &&
            WriteFile(Path(QStringLiteral("Benchmark")), ReadFile(bin + QStringLiteral("updater_standin")), true) &&
            WriteFile(Path(QStringLiteral("standin-version")), "1.0\n") &&
            WriteFile(Path(QStringLiteral("media/mesh.x")), "old mesh");
}

QString ScratchProgram::Folder() const
{
    // The trailing slash lets Path append relative names directly.
    return root_.filePath(QStringLiteral("program")) + u'/';
}

bool ScratchProgram::Configure(int port, const QString& caFile, const QString& extra)
{
    return WriteFile(Path(QStringLiteral("kestrova.ini")),
                     QStringLiteral("[service]\nBaseAddress = https://127.0.0.1:%1\nClientToken = "
                                    "TestToken0123456789abcdefABCDEF01\nCaFile = %2\n%3")
                         .arg(port)
                         .arg(caFile, extra)
                         .toUtf8());
}

QByteArray ScratchProgram::NextBenchmark() const
{
    // Bytes after the end of the executable change the file, not the program.
    return ReadFile(ProgramFolder() + QStringLiteral("updater_standin")) + QByteArray("next version", 12);
}

QString ScratchProgram::PackNextVersion(const QString& version, const QByteArray& bulk)
{
    // next/ sits beside program/, outside the program folder.
    const QString next = root_.filePath(QStringLiteral("next/"));
    const QString archive = root_.filePath(QStringLiteral("kestrova-next.7z"));
    // Any failed write gives an empty path; bulk is only written when it is non-empty.
    if (!WriteFile(next + QStringLiteral("Benchmark"), NextBenchmark(), true) ||
        !WriteFile(next + QStringLiteral("standin-version"), version.toUtf8() + '\n') ||
        !WriteFile(next + QStringLiteral("media/mesh.x"), "new mesh") ||
        !WriteFile(next + QStringLiteral("media/effects/shadow.fx"), "new effect") ||
        // A used folder: its settings and data belong to its user and stay out.
        !WriteFile(next + QStringLiteral("kestrova.ini"), "[service]\nBaseAddress = https://elsewhere.example\n") ||
        !WriteFile(next + QStringLiteral("data/0.tmp"), "data") ||
        (!bulk.isEmpty() && !WriteFile(next + QStringLiteral("media/bulk.bin"), bulk)))
        return {};
    QProcess pack;
    // A timeout, crash or nonzero exit within 60 s gives an empty path and leaves packOutput_ as
    // it was.
    pack.start(ProgramFolder() + QStringLiteral("kestrova-pack"), {next, archive});
    if (!pack.waitForFinished(60000) || pack.exitStatus() != QProcess::NormalExit || pack.exitCode() != 0)
        return {};
    packOutput_ = pack.readAllStandardOutput();
    return archive;
}
