#include "FuzzInput.h"
#include "online/FormEncoding.h"

#include <httplib.h>

#include <set>
#include <string>
#include <utility>

// The service decodes what the client encodes: every "name=value" line with a
// name must come back as the same pair of UTF-8 texts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList lines = fuzz::Text(data, size).split(QLatin1Char('\n'));
    const QByteArray body = FormEncoding::EncodeBody(lines);
    for (const char c : body)
        fuzz::Require((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          QByteArrayView("*-._+%=&").contains(c),
                      "the body holds only the form alphabet");

    httplib::Params expected;
    std::set<std::pair<std::string, std::string>> seen;
    for (const QString& line : lines) {
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at <= 0)
            return 0; // names the service cannot tell apart: nothing to compare
        // The service's decoder keeps one of identical name=value pairs.
        const std::pair<std::string, std::string> field{line.left(at).toUtf8().toStdString(),
                                                        line.mid(at + 1).toUtf8().toStdString()};
        if (seen.insert(field).second)
            expected.insert(field);
    }
    httplib::Params decoded;
    httplib::detail::parse_query_text(body.toStdString(), decoded);
    fuzz::Require(decoded == expected, "the service decodes the fields the client encoded");
    return 0;
}
