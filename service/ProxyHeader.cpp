#include "service/ProxyHeader.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

namespace
{
constexpr std::string_view kSignature("\r\n\r\n\0\r\nQUIT\n", 12);

constexpr unsigned kVersion = 0x2;
constexpr unsigned kLocal = 0x0;
constexpr unsigned kProxy = 0x1;
constexpr unsigned kInet = 0x1;
constexpr unsigned kInet6 = 0x2;
constexpr unsigned kStream = 0x1;
// Source and destination address, then source and destination port.
constexpr size_t kInetBytes = 4 + 4 + 2 + 2;
constexpr size_t kInet6Bytes = 16 + 16 + 2 + 2;

unsigned char Byte(std::string_view bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}
} // namespace

bool ProxyHeader::LooksLikeOne(std::string_view bytes)
{
    const size_t n = std::min(bytes.size(), kSignature.size());
    return bytes.substr(0, n) == kSignature.substr(0, n);
}

ProxyHeader::Result ProxyHeader::Parse(std::string_view bytes)
{
    Result result;
    if (!LooksLikeOne(bytes)) {
        result.Is = Kind::Invalid;
        return result;
    }
    // The version and command byte is judged as soon as it is here, so that a wrong one waits for nothing more.
    if (bytes.size() > 12) {
        const unsigned version = Byte(bytes, 12) >> 4;
        const unsigned command = Byte(bytes, 12) & 0xF;
        if (version != kVersion || (command != kLocal && command != kProxy)) {
            result.Is = Kind::Invalid;
            return result;
        }
    }
    if (bytes.size() < kFixedBytes)
        return result;
    const unsigned command = Byte(bytes, 12) & 0xF;
    const unsigned family = Byte(bytes, 13) >> 4;
    const unsigned transport = Byte(bytes, 13) & 0xF;
    const size_t payload = (static_cast<size_t>(Byte(bytes, 14)) << 8) | Byte(bytes, 15);
    if (payload > kMaxPayloadBytes) {
        result.Is = Kind::Invalid;
        return result;
    }
    if (command == kProxy) {
        // Only relayed TCP has a client address the limits can count.
        const size_t needed = family == kInet ? kInetBytes : family == kInet6 ? kInet6Bytes : 0;
        if (needed == 0 || transport != kStream || payload < needed) {
            result.Is = Kind::Invalid;
            return result;
        }
    }
    if (bytes.size() < kFixedBytes + payload)
        return result;
    result.Length = kFixedBytes + payload;
    if (command == kLocal) {
        // The addresses, if any, and the extensions of a local connection say nothing about a client.
        result.Is = Kind::Local;
        return result;
    }
    char text[INET6_ADDRSTRLEN] = {};
    const char* source = bytes.data() + kFixedBytes;
    if (family == kInet) {
        in_addr address{};
        std::copy_n(source, sizeof address, reinterpret_cast<char*>(&address));
        ::inet_ntop(AF_INET, &address, text, sizeof text);
    } else {
        in6_addr address{};
        std::copy_n(source, sizeof address, reinterpret_cast<char*>(&address));
        // An IPv4 client named in IPv6 form is the same client as when named in IPv4 form: one count for both.
        if (IN6_IS_ADDR_V4MAPPED(&address))
            ::inet_ntop(AF_INET, &address.s6_addr[12], text, sizeof text);
        else
            ::inet_ntop(AF_INET6, &address, text, sizeof text);
    }
    result.Is = Kind::Proxied;
    result.Address = text;
    return result;
}
