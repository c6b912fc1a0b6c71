#include "FuzzInput.h"
#include "bench/gfx3d/kit/TgaImage.h"

// The input is a .tga texture. A refused one says why; a read one has the
// size its header gives, within the cap.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString error;
    // The fuzzer's own buffer, not a copy with a terminator: a read past its end is a report.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QImage image = kit::TgaImage::Read(bytes, error);
    if (image.isNull()) {
        fuzz::Require(!error.isEmpty(), "a refused picture says why");
        return 0;
    }
    fuzz::Require(size >= 18 && image.width() == (data[12] | data[13] << 8) &&
                      image.height() == (data[14] | data[15] << 8),
                  "the size the header gives");
    fuzz::Require(qint64(image.width()) * image.height() <= kit::TgaImage::kMaxPixels, "within the cap");
    return 0;
}
