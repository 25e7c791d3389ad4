/*
 * Turns the bytes of a PNG file into packed pixels for tests to inspect. The chunks are walked
 * first, taking the size and colour kind from the header and joining the compressed data. That
 * data is then inflated in one go and each row's filter undone using the row above. Only 8-bit RGB
 * and RGBA without interlacing are accepted; failures return nullopt with the reason in error.
 */
#include "png_pixels.h"

#include <zlib.h>

#include <cstdlib>

namespace lxtest {
namespace {

// The caller must make sure that four bytes exist at this position. Going through unsigned char
// keeps bytes above 0x7F from being sign-extended.
uint32_t bigEndian32(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// Picks the neighbour closest to a + b - c, with ties going to a, then b. For 10, 20 and 15 the
// estimate is 15, so c wins with distance 0.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

}  // namespace

std::optional<PngPixels> decodePng(const std::string& bytes, std::string& error) {
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.compare(0, 8, kSignature) != 0) {
        error = "no PNG signature";
        return std::nullopt;
    }
    PngPixels image;
    size_t channels = 0;
    std::string compressed;
    // Each chunk has 12 bytes around its data: length, type and checksum, four each. The checksum
    // is stepped over.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = bigEndian32(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        // A chunk cut off by the end of the file ends the walk; the checks below judge what was
        // gathered.
        if (at + 12 + length > bytes.size()) break;
        const std::string data = bytes.substr(at + 8, length);
        if (type == "IHDR" && length == 13) {
            image.width = bigEndian32(data, 0);
            image.height = bigEndian32(data, 4);
            const int depth = data[8], colour = data[9], interlace = data[12];
            if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0) {
                error = "unsupported PNG kind";
                return std::nullopt;
            }
            channels = colour == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            compressed += data;
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    if (channels == 0 || image.width == 0 || image.height == 0) {
        error = "no image header";
        return std::nullopt;
    }
    const size_t stride = image.width * channels;
    // Every row is preceded by one filter byte. Two RGBA pixels make a stride of 8 and 9 bytes per
    // row.
    std::string raw((stride + 1) * image.height, '\0');
    uLongf rawLength = static_cast<uLongf>(raw.size());
    if (::uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawLength,
                     reinterpret_cast<const Bytef*>(compressed.data()),
                     static_cast<uLong>(compressed.size())) != Z_OK ||
        rawLength != raw.size()) {
        error = "image data does not inflate to its size";
        return std::nullopt;
    }
    // The first row has no row above it, and the filters treat that as zeros.
    std::vector<uint8_t> previous(stride, 0), row(stride);
    image.rgba.reserve(static_cast<size_t>(image.width) * image.height);
    for (uint32_t y = 0; y < image.height; ++y) {
        const size_t base = y * (stride + 1);
        const int filter = static_cast<unsigned char>(raw[base]);
        for (size_t x = 0; x < stride; ++x) {
            const int value = static_cast<unsigned char>(raw[base + 1 + x]);
            const int left = x >= channels ? row[x - channels] : 0;
            const int up = previous[x];
            const int upLeft = x >= channels ? previous[x - channels] : 0;
            int predicted = 0;
            switch (filter) {
                case 1:
                    predicted = left;
                    break;
                case 2:
                    predicted = up;
                    break;
                case 3:
                    predicted = (left + up) / 2;
                    break;
                case 4:
                    predicted = paeth(left, up, upLeft);
                    break;
                default:
                    break;
            }
            // The sum wraps modulo 256, as the filters require: 200 + 100 gives 44.
            row[x] = static_cast<uint8_t>(value + predicted);
        }
        for (size_t x = 0; x < stride; x += channels) {
            const uint32_t alpha = channels == 4 ? row[x + 3] : 0xFF;
            // Packed as 0xRRGGBBAA, so opaque red is 0xFF0000FF.
            image.rgba.push_back(static_cast<uint32_t>(row[x]) << 24 | static_cast<uint32_t>(row[x + 1]) << 16 |
                                 static_cast<uint32_t>(row[x + 2]) << 8 | alpha);
        }
        // The finished row becomes the one above; the old buffer is fully overwritten next time.
        previous.swap(row);
    }
    return image;
}

}  // namespace lxtest
