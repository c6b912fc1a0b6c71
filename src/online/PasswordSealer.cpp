/*
 * Generates 32-byte keys from OpenSSL's random source and seals or opens a password with
 * AES-256-GCM. Seal and Open mirror each other: Seal writes a format byte, a fresh 12-byte nonce,
 * the cipher text and the 16-byte tag, and Open splits that same layout apart before decrypting.
 * Every OpenSSL step is checked, and any failure gives an empty array or nothing rather than
 * partial output.
 */
#include "online/PasswordSealer.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace
{
constexpr char kFormatVersion = 1;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

unsigned char* Bytes(QByteArray& a)
{
    return reinterpret_cast<unsigned char*>(a.data());
}
const unsigned char* Bytes(const QByteArray& a)
{
    return reinterpret_cast<const unsigned char*>(a.constData());
}
} // namespace

QByteArray PasswordSealer::NewKey()
{
    QByteArray key(kKeyBytes, '\0');
    // An empty array means failure, and Seal and Open refuse it, as they refuse any key not
    // kKeyBytes long.
    if (RAND_bytes(Bytes(key), kKeyBytes) != 1)
        return {};
    return key;
}

QByteArray PasswordSealer::Seal(const QByteArray& key, const QString& password)
{
    if (key.size() != kKeyBytes)
        return {};
    const QByteArray plain = password.toUtf8();
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(Bytes(nonce), kNonceBytes) != 1)
        return {};
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // GCM output is as long as its input; the spare bytes only leave room, and the truncate below
    // trims to the written total.
    QByteArray cipher(plain.size() + 16, '\0');
    QByteArray tag(kTagBytes, '\0');
    int len = 0;
    int total = 0;
    // The cipher is chosen first with no key, then the nonce length is set, and only then are key
    // and nonce given, because the nonce length must be known before the nonce is loaded.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(key), Bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), Bytes(cipher), &len, Bytes(plain), static_cast<int>(plain.size())) != 1)
        return {};
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), Bytes(cipher) + total, &len) != 1)
        return {};
    total += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
        return {};
    cipher.truncate(total);
    // Example: a 5-byte UTF-8 password gives 1 + 12 + 5 + 16 = 34 bytes.
    return QByteArray(1, kFormatVersion) + nonce + cipher + tag;
}

std::optional<QString> PasswordSealer::Open(const QByteArray& key, const QByteArray& sealed)
{
    // The shortest acceptable form is 29 bytes, an empty password: version byte, nonce and tag.
    if (key.size() != kKeyBytes || sealed.size() < 1 + kNonceBytes + kTagBytes || sealed[0] != kFormatVersion)
        return std::nullopt;
    const QByteArray nonce = sealed.mid(1, kNonceBytes);
    const QByteArray cipher = sealed.mid(1 + kNonceBytes, sealed.size() - 1 - kNonceBytes - kTagBytes);
    QByteArray tag = sealed.right(kTagBytes);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(cipher.size() + 16, '\0');
    int len = 0;
    int total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(key), Bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), Bytes(plain), &len, Bytes(cipher), static_cast<int>(cipher.size())) != 1)
        return std::nullopt;
    total = len;
    // The expected tag must be set before the final step, where GCM checks it; a wrong key or any
    // changed byte fails here.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), Bytes(plain) + total, &len) != 1)
        return std::nullopt;
    total += len;
    plain.truncate(total);
    return QString::fromUtf8(plain);
}
