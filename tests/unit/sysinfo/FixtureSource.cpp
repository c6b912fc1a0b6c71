/*
 * Stands in for a live machine in tests: the base SurveySource is pointed at the fixture directory
 * named by the machine, while these overrides answer from the Facts passed in.
 */
#include "FixtureSource.h"

FixtureSource::FixtureSource(const QString& machine, Facts facts)
    : SurveySource(FixtureRoot() + u'/' + machine), facts_(std::move(facts))
{
}

QString FixtureSource::FixtureRoot()
{
    return QStringLiteral(KESTROVA_SYSINFO_FIXTURES);
}

bool FixtureSource::FileSystemSpace(const QString& mountPoint, quint64& total, quint64& available) const
{
    const auto it = facts_.space.constFind(mountPoint);
    // An unknown mount point, like an absent signature below, reports false and leaves the outputs
    // untouched.
    if (it == facts_.space.constEnd())
        return false;
    total = it->first;
    available = it->second;
    return true;
}

bool FixtureSource::ProcessorSignature(std::uint32_t& eax, std::uint32_t& edx) const
{
    if (!facts_.signature)
        return false;
    eax = facts_.signature->first;
    edx = facts_.signature->second;
    return true;
}
