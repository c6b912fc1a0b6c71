#include "bench/cpu/JpegEncoder.h"

#include <QImage>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace
{

// libjpeg reports errors by calling error_exit, which must not return; the
// default one ends the process. Ours jumps back to Encode.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void SilentMessage(j_common_ptr) {}

// Destination that grows a QByteArray: the memory stream of the encoder.
struct ArrayDestination {
    jpeg_destination_mgr base;
    QByteArray* out;
};

constexpr qsizetype kStep = 64 * 1024;

void InitDestination(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<ArrayDestination*>(info->dest);
    dest->out->resize(kStep);
    dest->base.next_output_byte = reinterpret_cast<JOCTET*>(dest->out->data());
    dest->base.free_in_buffer = static_cast<std::size_t>(dest->out->size());
}

boolean EmptyOutputBuffer(j_compress_ptr info)
{
    // Called when the whole buffer is full.
    auto* dest = reinterpret_cast<ArrayDestination*>(info->dest);
    const qsizetype used = dest->out->size();
    dest->out->resize(used * 2);
    dest->base.next_output_byte = reinterpret_cast<JOCTET*>(dest->out->data() + used);
    dest->base.free_in_buffer = static_cast<std::size_t>(dest->out->size() - used);
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<ArrayDestination*>(info->dest);
    dest->out->resize(dest->out->size() - static_cast<qsizetype>(dest->base.free_in_buffer));
}

} // namespace

QByteArray JpegEncoder::Encode(const QImage& rgb, int quality)
{
    if (rgb.isNull() || rgb.format() != QImage::Format_RGB888)
        return {};

    // Everything that lives across setjmp is plain data or declared before it.
    QByteArray out;
    jpeg_compress_struct info;
    ErrorManager errors;
    ArrayDestination destination;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = SilentMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return {};
    }
    jpeg_create_compress(&info);
    destination.base.init_destination = InitDestination;
    destination.base.empty_output_buffer = EmptyOutputBuffer;
    destination.base.term_destination = TermDestination;
    destination.out = &out;
    info.dest = &destination.base;

    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Force baseline: quantisation values stay 8-bit. The defaults already
    // give 4:2:0 and the standard Huffman tables.
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = FALSE;

    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return out;
}
