#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The form encoding of gateway bodies: letters, digits and "*-._" stay, a
// space becomes '+', every other byte of the UTF-8 text becomes "%XX".
class FormEncoding
{
public:
    static QByteArray EncodeComponent(const QString& text);
    // Each "name=value" line is split at its first '=' and both sides encoded;
    // a line without '=' is encoded whole. Lines are joined with '&'.
    static QByteArray EncodeBody(const QStringList& lines);
};
