#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// One typed value of the user store.
struct RegistryValue
{
    enum class Type { String = 1, Integer = 2, Binary = 3 };

    Type type = Type::String;
    QString text;           // Type::String
    std::int32_t number = 0; // Type::Integer
    QByteArray bytes;       // Type::Binary

    static RegistryValue OfString(const QString& s) { return {Type::String, s, 0, {}}; }
    static RegistryValue OfInteger(std::int32_t n) { return {Type::Integer, {}, n, {}}; }
    static RegistryValue OfBinary(const QByteArray& b) { return {Type::Binary, {}, 0, b}; }
};
