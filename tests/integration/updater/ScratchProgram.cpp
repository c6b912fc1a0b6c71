#include "ScratchProgram.h"

#include "common/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

ScratchProgram::ScratchProgram()
{
    const QString bin = ProgramFolder();
    made_ = root_.isValid() && QDir().mkpath(Folder()) &&
            Write(Path(QStringLiteral("Aktualizacja")), Read(bin + QStringLiteral("Aktualizacja")), true) &&
            Write(Path(QStringLiteral("Benchmark")), Read(bin + QStringLiteral("updater_standin")), true) &&
            Write(Path(QStringLiteral("standin-version")), "1.0\n") &&
            Write(Path(QStringLiteral("media/mesh.x")), "old mesh");
}

QString ScratchProgram::Folder() const
{
    return root_.filePath(QStringLiteral("program")) + u'/';
}

bool ScratchProgram::Configure(int port, const QString& caFile)
{
    return Write(Path(QStringLiteral("kestrova.ini")),
                 QStringLiteral("[service]\nBaseAddress = https://127.0.0.1:%1\nClientToken = "
                                "TestToken0123456789abcdefABCDEF01\nCaFile = %2\n")
                     .arg(port)
                     .arg(caFile)
                     .toUtf8());
}

QByteArray ScratchProgram::NextBenchmark() const
{
    // Bytes after the end of the executable change the file, not the program.
    return Read(ProgramFolder() + QStringLiteral("updater_standin")) + QByteArray("next version", 12);
}

QString ScratchProgram::PackNextVersion(const QString& version)
{
    const QString next = root_.filePath(QStringLiteral("next/"));
    const QString archive = root_.filePath(QStringLiteral("kestrova-next.7z"));
    if (!Write(next + QStringLiteral("Benchmark"), NextBenchmark(), true) ||
        !Write(next + QStringLiteral("standin-version"), version.toUtf8() + '\n') ||
        !Write(next + QStringLiteral("media/mesh.x"), "new mesh") ||
        !Write(next + QStringLiteral("media/effects/shadow.fx"), "new effect"))
        return {};
    QProcess pack;
    pack.start(ProgramFolder() + QStringLiteral("kestrova-pack"), {next, archive});
    if (!pack.waitForFinished(60000) || pack.exitStatus() != QProcess::NormalExit || pack.exitCode() != 0)
        return {};
    packOutput_ = pack.readAllStandardOutput();
    return archive;
}

QByteArray ScratchProgram::Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ScratchProgram::Write(const QString& path, const QByteArray& bytes, bool executable)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                              QFileDevice::ExeOther);
}
