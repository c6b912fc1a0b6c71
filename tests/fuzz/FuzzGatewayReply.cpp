#include "FuzzInput.h"
#include "online/GatewayReply.h"
#include "online/ServiceSettings.h"

// The first line is the Content-Type header, the rest the body. A login reply
// becomes the user id that goes into the results page address.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::Bytes(data, size);
    const qsizetype end = input.indexOf('\n');
    const QByteArray contentType = end < 0 ? input : input.left(end);
    const QByteArray body = end < 0 ? QByteArray() : input.mid(end + 1);
    const std::optional<QString> text = GatewayReply::Decode(contentType, body);
    fuzz::Require(text.has_value() == (body.size() <= GatewayReply::kMaxBytes), "only oversized bodies are refused");
    if (text) {
        const QString address = ServiceSettings::Defaults().ResultsPageAddress(*text);
        fuzz::Require(address.startsWith(ServiceSettings::Defaults().BaseAddress), "the page stays on the service");
    }
    return 0;
}
