#pragma once

#include <QString>

#include <optional>

// Names the running system gives: who runs the program, on what machine, and
// which device holds a file.
class LocalSystem
{
public:
    // The effective user's login name; where the user has no passwd entry
    // (common in containers), $USER.
    static QString UserName();
    // uname's machine, such as "x86_64"; empty when unknown.
    static QString MachineType();

    struct Device {
        unsigned int major = 0;
        unsigned int minor = 0;
    };
    // The device of the file system that holds path, links followed.
    static std::optional<Device> DeviceOf(const QString& path);
};
