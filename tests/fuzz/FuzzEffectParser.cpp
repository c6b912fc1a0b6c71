/*
 * Parses arbitrary text as an effect file named fuzz.fx; failure is allowed, but only with a
 * non-empty error message.
 */
#include "FuzzInput.h"
#include "bench/gfx3d/kit/EffectParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kit::EffectDescription description;
    QString error;
    const bool parsed = kit::EffectParser::Parse(QStringLiteral("fuzz.fx"), fuzz::Text(data, size), description, error);
    fuzz::Require(parsed || !error.isEmpty(), "a refused effect says why");
    return 0;
}
