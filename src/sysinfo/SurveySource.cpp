/*
 * Reads the running system's files and facts for the survey, mapping absolute paths below a root
 * folder. Full puts the root in front of each path. The constructor stores the root cleaned, and
 * empty for "/", so "/proc/cpuinfo" under root "/tmp/cap" reads "/tmp/cap/proc/cpuinfo". The
 * virtual members forward to platform helpers or create an OpenGL context. They return empty or
 * false when the fact cannot be found.
 */
#include "sysinfo/SurveySource.h"

#include "platform/FileSystemSpace.h"
#include "platform/LocalSystem.h"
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

SurveySource::SurveySource(const QString& root) : root_(QDir::cleanPath(root))
{
    // Keeping "/" would make Full produce "//proc/..."; an empty root leaves absolute paths
    // unchanged.
    if (root_ == u"/")
        root_.clear();
}

QByteArray SurveySource::ReadFile(const QString& path) const
{
    QFile file(Full(path));
    // A missing or unreadable file gives empty bytes, the same as an empty file.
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
    // QDir::System adds FIFOs, sockets, device files and broken links, which AllEntries alone
    // leaves out.
    return QDir(Full(path)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString SurveySource::ResolvedPath(const QString& path) const
{
    const QString canonical = QFileInfo(Full(path)).canonicalFilePath();
    // canonicalFilePath is empty when the path does not exist, including a link whose target is
    // missing.
    if (canonical.isEmpty())
        return {};
    if (root_.isEmpty())
        return canonical;
    // The root is canonicalized as well, so a root given through a link still matches.
    const QString canonicalRoot = QFileInfo(root_).canonicalFilePath();
    if (canonical == canonicalRoot)
        return QStringLiteral("/");
    // A link that leads out of the captured tree is not part of it.
    if (!canonical.startsWith(canonicalRoot + u'/'))
        return {};
    // Example: root /tmp/cap and canonical path /tmp/cap/sys/block/sda give "/sys/block/sda".
    return canonical.mid(canonicalRoot.size());
}

bool SurveySource::FileSystemSpace(const QString& mountPoint, quint64& total, quint64& available) const
{
    // The member function of that name hides the platform type here.
    const std::optional<::FileSystemSpace> space = ::FileSystemSpace::Of(Full(mountPoint));
    if (!space)
        return false;
    total = space->totalBytes;
    available = space->availableBytes;
    return true;
}

QString SurveySource::DeviceNumberOf(const QString& path) const
{
    const std::optional<LocalSystem::Device> device = LocalSystem::DeviceOf(path);
    if (!device)
        return {};
    // Formatted as major and minor joined by a colon, e.g. "8:1".
    return QStringLiteral("%1:%2").arg(device->major).arg(device->minor);
}

QString SurveySource::UserName() const
{
    return LocalSystem::UserName();
}

QString SurveySource::MachineType() const
{
    return LocalSystem::MachineType();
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
    // Without a QGuiApplication, as in a command-line run with a QCoreApplication, no context is
    // attempted.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return {};
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    // The surface takes the context's format so that makeCurrent can pair the two.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    // glGetString returns unsigned bytes; the cast lets QString read them as UTF-8.
    const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QString name = renderer != nullptr ? QString::fromUtf8(renderer).trimmed() : QString();
    // Released before returning; the context and the surface are destroyed when they go out of
    // scope.
    context.doneCurrent();
    return name;
}
