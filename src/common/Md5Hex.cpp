/*
 * Hashes bytes with OpenSSL's one-shot EVP_Digest and hex-encodes the result; Md5Hex encodes the
 * text as Windows-1250 first.
 */
#include "common/Md5Hex.h"

#include "common/Windows1250.h"

#include <openssl/evp.h>

QString Md5HexOfBytes(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest gives an empty string, never a partial hex text.
    if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex());
}

QString Md5Hex(const QString& text)
{
    return Md5HexOfBytes(Windows1250::Encode(text));
}
