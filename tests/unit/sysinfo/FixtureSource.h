#pragma once

#include "sysinfo/SurveySource.h"

#include <QMap>

#include <optional>
#include <ostream>
#include <utility>

// A captured machine: files from a fixture tree, the other facts given here.
class FixtureSource : public SurveySource
{
public:
    struct Facts {
        QString userName;
        QString machineType = QStringLiteral("x86_64");
        std::optional<std::pair<std::uint32_t, std::uint32_t>> signature; // EAX, EDX
        double mhz = 0;
        QString glRenderer;
        QMap<QString, std::pair<quint64, quint64>> space; // mount point -> total, available
        QMap<QString, QString> devices;                   // path -> "major:minor" of its file system
    };

    FixtureSource(const QString& machine, Facts facts);

    static QString FixtureRoot();

    bool FileSystemSpace(const QString& mountPoint, quint64& total, quint64& available) const override;
    QString DeviceNumberOf(const QString& path) const override { return facts_.devices.value(path); }
    QString UserName() const override { return facts_.userName; }
    QString MachineType() const override { return facts_.machineType; }
    bool ProcessorSignature(std::uint32_t& eax, std::uint32_t& edx) const override;
    double MeasureCpuMhz() const override { return facts_.mhz; }
    QString OpenGlRenderer() const override { return facts_.glRenderer; }

private:
    Facts facts_;
};

// Readable failures for text comparisons.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
