#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The binary header (version 2) a load balancer puts before a connection's
// own bytes to name the client it relays. Read strictly: anything but a whole,
// well-formed header is refused, as a peer that is trusted to send one must.
class ProxyHeader
{
public:
    static constexpr size_t kFixedBytes = 16;
    // The most a header may carry after its fixed part: the addresses and some extensions (TLVs) we skip.
    static constexpr size_t kMaxPayloadBytes = 2048;

    enum class Kind {
        Incomplete, // a header's beginning, more bytes are needed
        Proxied,    // a relayed TCP connection from Address
        Local,      // the balancer's own connection (a health check): no client behind it
        Invalid,
    };

    struct Result {
        Kind Is = Kind::Incomplete;
        size_t Length = 0;   // of the whole header, for Proxied and Local
        std::string Address; // the client's, for Proxied
    };

    // Reads the header at the start of bytes.
    static Result Parse(std::string_view bytes);
    // Whether bytes begin as a header would (so far as they go).
    static bool LooksLikeOne(std::string_view bytes);
};
