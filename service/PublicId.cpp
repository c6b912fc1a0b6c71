/*
 * Makes a 32-digit lowercase hexadecimal id from 16 random bytes, or an empty string if RAND_bytes
 * fails.
 */
#include "service/PublicId.h"

#include <openssl/rand.h>

std::string PublicId::New()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char b : bytes) {
        id += digits[b >> 4];
        id += digits[b & 0x0F];
    }
    return id;
}
