/*
 * Checks ProxyHeader::Parse on binary proxy headers built from a fixed 12-byte signature, and
 * checks how AddressRange parses and matches IPv4 and IPv6 blocks. Parse must tell three kinds of
 * input apart: a whole header (Proxied, with the client address, or Local, with none), one still
 * arriving (Incomplete), and bytes that can never become a header (Invalid). For a whole header it
 * reports how many bytes the header took, so the connection's own bytes can follow it.
 * AddressRange is checked both on address text and on a sockaddr built from that text.
 */
#include "service/ProxyHeader.h"
#include "service/AddressRange.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

namespace
{
const std::string kSignature("\r\n\r\n\0\r\nQUIT\n", 12);

// Each int is cast to one char, so the values are expected to lie in 0 to 255.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (const int v : values)
        s += static_cast<char>(v);
    return s;
}

// A header: version/command byte, family/transport byte, the payload and its length as given.
std::string Header(int versionCommand, int family, const std::string& payload, int length = -1)
{
    // A negative length means the payload's real size. Any other value is written as given, so a
    // header can claim more or less than it carries.
    const int n = length < 0 ? static_cast<int>(payload.size()) : length;
    // The length goes high byte first: 2049 becomes 0x08 then 0x01.
    return kSignature + Bytes({versionCommand, family, n >> 8, n & 0xff}) + payload;
}

// 192.0.2.7:51000 -> 10.0.0.1:443
const std::string kV4Addresses = Bytes({192, 0, 2, 7, 10, 0, 0, 1, 0xc7, 0x38, 0x01, 0xbb});
// 2001:db8::42 -> 2001:db8::1, same ports
const std::string kV6Addresses = Bytes({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x42}) +
                                 Bytes({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}) +
                                 Bytes({0xc7, 0x38, 0x01, 0xbb});
// An extension the balancer may add (type 0x04, no-op, 3 bytes), which is skipped.
const std::string kTlv = Bytes({0x04, 0x00, 0x03, 1, 2, 3});
// Bytes that can follow a header on the same connection; Parse must stop before them.
const std::string kTls = Bytes({0x16, 0x03, 0x01, 0x00, 0x05});
} // namespace

TEST(ProxyHeader, ReadsWholeHeadersAndRefusesEverythingElse)
{
    using Kind = ProxyHeader::Kind;
    // Twelve address bytes after the 16-byte fixed part give the expected 28. IPv6's 36 address
    // bytes give 52, and 12 + 2036 payload bytes give 2064, the largest accepted, since a stated
    // length of 2049 is refused.
    const std::string v4 = Header(0x21, 0x11, kV4Addresses);
    const struct {
        const char* name;
        std::string bytes;
        Kind is;
        size_t length;
        std::string address;
    } cases[] = {
        {"TCP over IPv4", v4, Kind::Proxied, 28, "192.0.2.7"},
        {"TCP over IPv4, the connection's bytes after it", v4 + kTls, Kind::Proxied, 28, "192.0.2.7"},
        {"TCP over IPv6", Header(0x21, 0x21, kV6Addresses), Kind::Proxied, 52, "2001:db8::42"},
        {"an IPv4 client in IPv6 form",
         Header(0x21, 0x21, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 7}) + kV6Addresses.substr(16)),
         Kind::Proxied, 52, "192.0.2.7"},
        {"extensions after the addresses", Header(0x21, 0x11, kV4Addresses + kTlv) + kTls, Kind::Proxied, 34,
         "192.0.2.7"},
        {"the largest payload", Header(0x21, 0x11, kV4Addresses + std::string(2036, 'x')), Kind::Proxied, 2064,
         "192.0.2.7"},
        {"LOCAL without addresses", Header(0x20, 0x00, ""), Kind::Local, 16, ""},
        {"LOCAL with addresses", Header(0x20, 0x11, kV4Addresses) + kTls, Kind::Local, 28, ""},

        {"nothing yet", "", Kind::Incomplete, 0, ""},
        {"part of the signature", kSignature.substr(0, 7), Kind::Incomplete, 0, ""},
        {"fixed part cut short", v4.substr(0, 15), Kind::Incomplete, 0, ""},
        {"addresses cut short", v4.substr(0, 27), Kind::Incomplete, 0, ""},
        {"extensions cut short", Header(0x21, 0x11, kV4Addresses + kTlv).substr(0, 30), Kind::Incomplete, 0, ""},

        {"a TLS ClientHello", kTls + std::string(20, 'x'), Kind::Invalid, 0, ""},
        {"plain HTTP", "GET / HTTP/1.1\r\n\r\n", Kind::Invalid, 0, ""},
        {"the text form of the header", "PROXY TCP4 192.0.2.7 10.0.0.1 51000 443\r\n", Kind::Invalid, 0, ""},
        {"one wrong byte in the signature", "\r\n\r\n\0\r\nQUIT\r" + v4.substr(12), Kind::Invalid, 0, ""},
        {"version 1 in the binary form", Header(0x11, 0x11, kV4Addresses), Kind::Invalid, 0, ""},
        {"version 3", Header(0x31, 0x11, kV4Addresses), Kind::Invalid, 0, ""},
        {"a wrong version, cut short", v4.substr(0, 12) + Bytes({0x31}), Kind::Invalid, 0, ""},
        {"unknown command", Header(0x22, 0x11, kV4Addresses), Kind::Invalid, 0, ""},
        {"PROXY with no family", Header(0x21, 0x00, ""), Kind::Invalid, 0, ""},
        {"PROXY from a Unix socket", Header(0x21, 0x31, std::string(216, '\0')), Kind::Invalid, 0, ""},
        {"unknown family", Header(0x21, 0x41, kV4Addresses), Kind::Invalid, 0, ""},
        {"UDP over IPv4", Header(0x21, 0x12, kV4Addresses), Kind::Invalid, 0, ""},
        {"length shorter than IPv4 addresses", Header(0x21, 0x11, kV4Addresses.substr(0, 11)), Kind::Invalid, 0, ""},
        {"IPv6 with only IPv4's length", Header(0x21, 0x21, kV6Addresses.substr(0, 12)), Kind::Invalid, 0, ""},
        {"oversize length", Header(0x21, 0x11, kV4Addresses, 2049), Kind::Invalid, 0, ""},
        {"largest length a header can state", Header(0x21, 0x11, kV4Addresses, 0xffff), Kind::Invalid, 0, ""},
    };
    // The address is compared in every case, so refused and incomplete input must leave it empty,
    // and LOCAL must ignore any addresses it carries.
    for (const auto& c : cases) {
        // A cut-short header is Incomplete only while its bytes so far could still be valid; a
        // wrong version byte makes it Invalid at once.
        const ProxyHeader::Result r = ProxyHeader::Parse(c.bytes);
        EXPECT_EQ(r.Is, c.is) << c.name;
        // Length is compared only for whole headers.
        if (c.is == Kind::Proxied || c.is == Kind::Local)
            EXPECT_EQ(r.Length, c.length) << c.name;
        EXPECT_EQ(r.Address, c.address) << c.name;
    }
}

TEST(AddressRange, MatchesItsBlockOnly)
{
    const struct {
        const char* range;
        const char* address;
        bool inside;
    } cases[] = {
        {"10.0.0.0/8", "10.255.1.2", true},
        {"10.0.0.0/8", "11.0.0.0", false},
        {"192.168.4.0/22", "192.168.7.255", true},
        {"192.168.4.0/22", "192.168.8.0", false},
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.2", false},
        {"0.0.0.0/0", "203.0.113.9", true},
        {"0.0.0.0/0", "2001:db8::1", false},     // an IPv4 block holds no IPv6 address
        {"10.0.0.0/8", "::ffff:10.1.2.3", true}, // an IPv4 client seen on an IPv6 socket
        {"::ffff:10.0.0.0/104", "10.1.2.3", false},
        {"2001:db8::/32", "2001:db8:ffff::1", true},
        {"2001:db8::/32", "2001:db9::1", false},
        {"fc00::/7", "fdff::1", true},
        {"fc00::/7", "fe00::1", false},
        {"::1", "::1", true},
        {"::1", "127.0.0.1", false},
    };
    for (const auto& c : cases) {
        // The IPv4-mapped cases show the match works one way only: an IPv4 block holds a mapped
        // address, but an IPv6 block in mapped form does not hold the plain IPv4 address.
        const std::optional<AddressRange> range = AddressRange::Parse(c.range);
        ASSERT_TRUE(range) << c.range;
        EXPECT_EQ(range->Contains(c.address), c.inside) << c.range << " " << c.address;
        // The same for a socket's own address.
        sockaddr_storage socket{};
        // inet_pton fills the address part of the zeroed storage. The family is set only for the
        // form that parsed, with IPv4 tried first, and the port stays zero.
        if (::inet_pton(AF_INET, c.address, &reinterpret_cast<sockaddr_in&>(socket).sin_addr) == 1)
            socket.ss_family = AF_INET;
        else if (::inet_pton(AF_INET6, c.address, &reinterpret_cast<sockaddr_in6&>(socket).sin6_addr) == 1)
            socket.ss_family = AF_INET6;
        EXPECT_EQ(range->Contains(reinterpret_cast<const sockaddr&>(socket)), c.inside) << c.range << " " << c.address;
    }
}

TEST(AddressRange, RefusesWhatIsNotABlock)
{
    for (const char* text :
         {"", "10.0.0.0/", "10.0.0.0/33", "10.0.0.0/-1", "10.0.0.0/+8", "10.0.0.0/08", "10.0.0.1/8", "2001:db8::/129",
          "2001:db8::1/32", "10.0.0", "localhost", "10.0.0.0/8 ", "10.0.0.0/8/8", "fd00::/7"})
        EXPECT_FALSE(AddressRange::Parse(text)) << '"' << text << '"';
}
