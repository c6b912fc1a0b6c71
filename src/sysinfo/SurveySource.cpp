#include "sysinfo/SurveySource.h"

#include "platform/ProcessorCounters.h"
#include "sysinfo/CpuClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

SurveySource::SurveySource(const QString& root) : root_(QDir::cleanPath(root))
{
    if (root_ == u"/")
        root_.clear();
}

QByteArray SurveySource::ReadFile(const QString& path) const
{
    QFile file(Full(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString SurveySource::ReadLine(const QString& path) const
{
    return QString::fromUtf8(ReadFile(path)).trimmed();
}

bool SurveySource::Exists(const QString& path) const
{
    return QFileInfo::exists(Full(path));
}

QStringList SurveySource::ListDir(const QString& path) const
{
    return QDir(Full(path)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString SurveySource::ResolvedPath(const QString& path) const
{
    const QString canonical = QFileInfo(Full(path)).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    if (root_.isEmpty())
        return canonical;
    const QString canonicalRoot = QFileInfo(root_).canonicalFilePath();
    if (canonical == canonicalRoot)
        return QStringLiteral("/");
    // A link that leads out of the captured tree is not part of it.
    if (!canonical.startsWith(canonicalRoot + u'/'))
        return {};
    return canonical.mid(canonicalRoot.size());
}

bool SurveySource::FileSystemSpace(const QString& mountPoint, quint64& total, quint64& available) const
{
    struct statvfs info {
    };
    if (statvfs(QFile::encodeName(Full(mountPoint)).constData(), &info) != 0)
        return false;
    total = static_cast<quint64>(info.f_blocks) * info.f_frsize;
    available = static_cast<quint64>(info.f_bavail) * info.f_frsize;
    return true;
}

QString SurveySource::DeviceNumberOf(const QString& path) const
{
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QStringLiteral("%1:%2").arg(major(info.st_dev)).arg(minor(info.st_dev));
}

QString SurveySource::UserName() const
{
    struct passwd entry {
    };
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
        return QString::fromLocal8Bit(found->pw_name);
    // Containers often run under a uid without a passwd entry.
    return QString::fromLocal8Bit(qgetenv("USER"));
}

QString SurveySource::MachineType() const
{
    struct utsname name {
    };
    if (uname(&name) != 0)
        return {};
    return QString::fromLatin1(name.machine);
}

bool SurveySource::ProcessorSignature(std::uint32_t& eax, std::uint32_t& edx) const
{
    const std::optional<ProcessorCounters::Signature> signature = ProcessorCounters::Identify();
    if (!signature)
        return false;
    eax = signature->eax;
    edx = signature->edx;
    return true;
}

double SurveySource::MeasureCpuMhz() const
{
    return CpuClock::MeasureCpuMhz();
}

QString SurveySource::OpenGlRenderer() const
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return {};
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QString name = renderer != nullptr ? QString::fromUtf8(renderer).trimmed() : QString();
    context.doneCurrent();
    return name;
}
