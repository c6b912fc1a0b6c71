#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <map>

// Environment variables a test changes, put back as they were when the guard
// goes, also when an assertion ends the test early.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }

    void Set(const char* name, const QByteArray& value)
    {
        Save(name);
        qputenv(name, value);
    }
    void Unset(const char* name)
    {
        Save(name);
        qunsetenv(name);
    }

private:
    // The value before the first change; a null array for a variable that was unset.
    void Save(const char* name)
    {
        if (saved_.count(name) == 0)
            saved_[name] = qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
    }

    std::map<QByteArray, QByteArray> saved_;
};
