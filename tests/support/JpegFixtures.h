#pragma once

// JPEG bytes made by the tests themselves: through Qt's writer, and through libjpeg's own encoder for
// the kinds Qt's writer never makes; and what Qt's reader makes of JPEG bytes. Header-only, like
// PixelFixtures.h.

#include "picture/Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <cstdio> // jpeglib.h names FILE without including its header
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

inline QByteArray QtJpeg(const QImage &image, int quality, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

/// What libjpeg-turbo makes of `bytes` through Qt's reader, as a plain 32-bit picture: the pixels to
/// match. Qt's reader checks no scan and fills what data lacks, so a file it reads may still be one that
/// must not open.
inline Picture QtDecodedJpeg(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

/// @brief How libjpeg's own encoder stores a picture: the kinds Qt's writer never makes.
struct Encoding
{
    J_COLOR_SPACE stored = JCS_YCbCr;
    int lumaH = 2, lumaV = 2; ///< sampling of the first component; the others are 1 x 1
    bool progressive = false;
    bool arithmetic = false;
    int restartRows = 0;
    bool scanPerComponent = false; ///< sequential, each component in a scan of its own
};

/// `picture` stored as `encoding` says, in the scans of `scans` where it names any.
inline QByteArray LibjpegJpeg(const Picture &picture, const Encoding &encoding,
                              const std::vector<jpeg_scan_info> &scans = {})
{
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&encoder, &out, &size);
    encoder.image_width = JDIMENSION(picture.width());
    encoder.image_height = JDIMENSION(picture.height());
    encoder.input_components = 4;
    // Any four bytes make a CMYK pixel: the picture's bytes serve as they are.
    const bool fourColours = encoding.stored == JCS_CMYK || encoding.stored == JCS_YCCK;
    encoder.in_color_space = fourColours ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_set_defaults(&encoder);
    jpeg_set_colorspace(&encoder, encoding.stored);
    jpeg_set_quality(&encoder, 90, TRUE);
    encoder.comp_info[0].h_samp_factor = encoding.lumaH;
    encoder.comp_info[0].v_samp_factor = encoding.lumaV;
    encoder.arith_code = encoding.arithmetic;
    encoder.restart_in_rows = encoding.restartRows;
    if (encoding.progressive)
        jpeg_simple_progression(&encoder);
    jpeg_scan_info perComponent[MAX_COMPONENTS] = {};
    if (encoding.scanPerComponent) {
        for (int component = 0; component < encoder.num_components; ++component) {
            perComponent[component].comps_in_scan = 1;
            perComponent[component].component_index[0] = component;
            perComponent[component].Se = DCTSIZE2 - 1;
        }
        encoder.scan_info = perComponent;
        encoder.num_scans = encoder.num_components;
    }
    if (!scans.empty()) {
        encoder.scan_info = scans.data();
        encoder.num_scans = int(scans.size());
    }
    jpeg_start_compress(&encoder, TRUE);
    while (encoder.next_scanline < encoder.image_height) {
        JSAMPROW row = const_cast<uchar *>(picture.constScanLine(int(encoder.next_scanline)));
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}
