#include "service/AddressRange.h"

#include "service/WholeNumber.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace
{
constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
}

std::optional<AddressRange> AddressRange::Parse(const std::string& text)
{
    const size_t slash = text.find('/');
    const std::string address = text.substr(0, slash);
    AddressRange range;
    if (::inet_pton(AF_INET, address.c_str(), range.bytes_.data()) == 1)
        range.v6_ = false;
    else if (::inet_pton(AF_INET6, address.c_str(), range.bytes_.data()) == 1)
        range.v6_ = true;
    else
        return std::nullopt;
    // Without a slash, the range is a single address: prefix 32 or 128.
    const int bits = range.v6_ ? 128 : 32;
    range.prefix_ = bits;
    if (slash != std::string::npos) {
        const std::string digits = text.substr(slash + 1);
        // No sign, no leading zero: "/08" is as likely a typo as anything.
        const std::optional<int> prefix = WholeNumber<int>(digits);
        if (!prefix || *prefix < 0 || *prefix > bits || (digits.size() > 1 && digits[0] == '0') || digits[0] == '-')
            return std::nullopt;
        range.prefix_ = *prefix;
    }
    for (int bit = range.prefix_; bit < bits; ++bit)
        if (range.bytes_[bit / 8] & (0x80 >> (bit % 8)))
            return std::nullopt;
    return range;
}

bool AddressRange::ContainsBytes(bool v6, const unsigned char* bytes) const
{
    // An IPv6 address whose first 12 bytes equal kMappedPrefix is compared as the IPv4 address in
    // its last 4 bytes, and only against an IPv4 range.
    if (v6 && !v6_ && std::memcmp(bytes, kMappedPrefix, sizeof kMappedPrefix) == 0) {
        v6 = false;
        bytes += sizeof kMappedPrefix;
    }
    if (v6 != v6_)
        return false;
    // Whole bytes are compared first, then the high bits of the next byte: prefix 20 gives whole
    // 2, rest 4 and mask 0xF0.
    const int whole = prefix_ / 8;
    if (std::memcmp(bytes, bytes_.data(), static_cast<size_t>(whole)) != 0)
        return false;
    const int rest = prefix_ % 8;
    if (rest == 0)
        return true;
    const unsigned char mask = static_cast<unsigned char>(0xff << (8 - rest));
    return (bytes[whole] & mask) == (bytes_[whole] & mask);
}

bool AddressRange::Contains(const sockaddr& address) const
{
    if (address.sa_family == AF_INET) {
        in_addr a{};
        std::memcpy(&a, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, sizeof a);
        return ContainsBytes(false, reinterpret_cast<const unsigned char*>(&a));
    }
    if (address.sa_family == AF_INET6) {
        in6_addr a{};
        std::memcpy(&a, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, sizeof a);
        return ContainsBytes(true, reinterpret_cast<const unsigned char*>(&a));
    }
    return false;
}

bool AddressRange::Contains(const std::string& address) const
{
    unsigned char bytes[16] = {};
    // IPv4 is tried first. Text that neither parse accepts lies outside every range.
    if (::inet_pton(AF_INET, address.c_str(), bytes) == 1)
        return ContainsBytes(false, bytes);
    if (::inet_pton(AF_INET6, address.c_str(), bytes) == 1)
        return ContainsBytes(true, bytes);
    return false;
}
