#include "FuzzInput.h"
#include "service/ProxyHeader.h"

#include <string_view>

// A balancer's header arrives in pieces of any size: every beginning of a header that will be taken must
// be waited for, and every beginning of one that will be refused must be waiting or refused already.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ProxyHeader::Result whole = ProxyHeader::Parse(bytes);
    const bool taken = whole.Is == ProxyHeader::Kind::Proxied || whole.Is == ProxyHeader::Kind::Local;
    if (taken) {
        fuzz::Require(whole.Length >= ProxyHeader::kFixedBytes && whole.Length <= size, "the header lies in the input");
        fuzz::Require(whole.Length <= ProxyHeader::kFixedBytes + ProxyHeader::kMaxPayloadBytes, "within the limit");
        fuzz::Require((whole.Is == ProxyHeader::Kind::Proxied) == !whole.Address.empty(), "a client has an address");
        const ProxyHeader::Result exact = ProxyHeader::Parse(bytes.substr(0, whole.Length));
        fuzz::Require(exact.Is == whole.Is && exact.Length == whole.Length && exact.Address == whole.Address,
                      "what follows the header changes nothing");
    }
    const size_t end = taken ? whole.Length : size;
    for (size_t n = 0; n < end; ++n) {
        const ProxyHeader::Kind part = ProxyHeader::Parse(bytes.substr(0, n)).Is;
        if (taken)
            fuzz::Require(part == ProxyHeader::Kind::Incomplete, "a header taken whole is waited for in pieces");
        else
            fuzz::Require(part == ProxyHeader::Kind::Incomplete || part == whole.Is, "pieces agree with the whole");
    }
    fuzz::Require(ProxyHeader::LooksLikeOne(bytes) || whole.Is == ProxyHeader::Kind::Invalid,
                  "only what begins as a header is read as one");
    return 0;
}
