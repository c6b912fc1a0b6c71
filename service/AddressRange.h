#pragma once

#include <array>
#include <optional>
#include <string>

struct sockaddr;

// A block of IPv4 or IPv6 addresses written as ADDRESS/PREFIX, or a single address.
class AddressRange
{
public:
    // Nothing for text that is not exactly such a block (host bits set are refused: they hint at a typo).
    static std::optional<AddressRange> Parse(const std::string& text);
    // Whether the socket address lies in the block; an IPv4 address seen through an IPv6 socket
    // (::ffff:a.b.c.d) counts as the IPv4 address it is.
    bool Contains(const sockaddr& address) const;
    // The same for an address in text form.
    bool Contains(const std::string& address) const;

private:
    bool ContainsBytes(bool v6, const unsigned char* bytes) const;

    bool v6_ = false;
    std::array<unsigned char, 16> bytes_{};
    int prefix_ = 0;
};
