#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// Everything the survey reads from the running system. Files are named by
// their absolute paths ("/proc/cpuinfo") and read below a root folder, so tests
// point the survey at a captured tree; the few facts that are not files are
// virtual so tests can give them fixed values.
class SurveySource
{
public:
    explicit SurveySource(const QString& root = QStringLiteral("/"));
    virtual ~SurveySource() = default;

    // The file's bytes; empty when it cannot be read.
    QByteArray ReadFile(const QString& path) const;
    // The file's text, trimmed; empty when it cannot be read.
    QString ReadLine(const QString& path) const;
    bool Exists(const QString& path) const;
    // Entry names of a folder, sorted, without "." and "..".
    QStringList ListDir(const QString& path) const;
    // The path with every link resolved, as an absolute path below the root;
    // empty when it does not exist.
    QString ResolvedPath(const QString& path) const;

    // Size and space left to an ordinary user of the file system mounted there, in bytes.
    virtual bool FileSystemSpace(const QString& mountPoint, quint64& total, quint64& available) const;
    // The block device holding the file or folder at path (on the real
    // system, not below the root), as "major:minor"; empty when unknown.
    virtual QString DeviceNumberOf(const QString& path) const;
    // The login name of the user running the program.
    virtual QString UserName() const;
    // The kernel's machine type ("x86_64", "aarch64").
    virtual QString MachineType() const;
    // EAX and EDX of CPUID leaf 1; false where there is no CPUID.
    virtual bool ProcessorSignature(std::uint32_t& eax, std::uint32_t& edx) const;
    // The processor clock in MHz from the time-stamp counter; takes about 510 ms.
    virtual double MeasureCpuMhz() const;
    // The renderer string of an OpenGL context; empty without a display or a
    // GUI application object. GUI thread only.
    virtual QString OpenGlRenderer() const;

private:
    QString Full(const QString& path) const { return root_ + path; }

    QString root_; // without a trailing '/', empty for the real root
};
