// Writes the seeds of the picture fuzz target into the folder given: small pictures of every kind
// that the image manager reads (PNG, GIF, baseline and progressive JPEG, SVG with uses, clip paths,
// gradients, texts and an embedded picture), made here so that no picture of any product is needed.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// After the standard headers that it needs and does not include.
#include <jpeglib.h>
#include <zlib.h>

namespace
{
using Bytes = std::string;

// Builds every seed in memory as a byte string, then writes them all under fixed names. The PNG is
// put together by hand from big-endian words, checksummed chunks and zlib data, the JPEGs come
// from libjpeg, the GIF is a byte table, and the SVGs are text inside a shared root element. One
// SVG carries the PNG as base64.
void Big32(Bytes& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
}

void Chunk(Bytes& png, const char* type, const Bytes& data)
{
    // The length counts the data alone, while the checksum covers type and data. An empty chunk
    // such as IEND therefore has length 0 but still a checksum over its four type letters.
    Big32(png, static_cast<std::uint32_t>(data.size()));
    const Bytes typed = type + data;
    png += typed;
    Big32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

/** A PNG of width by height pixels of 8-bit RGBA in stripes. */
Bytes Png(int width, int height)
{
    Bytes raw;
    for (int y = 0; y < height; ++y)
    {
        // Every PNG row starts with a filter byte, here 0 for no filter. A 4 by 3 picture thus has
        // 3 * (1 + 4 * 4) = 51 raw bytes.
        raw += '\0';
        for (int x = 0; x < width; ++x)
            raw += Bytes{static_cast<char>(x * 40), static_cast<char>(y * 60), '\x80', '\xff'};
    }
    // compressBound gives the worst case, so the buffer is large enough. compress then replaces
    // packedSize with the real length, and the resize cuts off the unused tail.
    uLongf packedSize = compressBound(raw.size());
    Bytes packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(packedSize);
    Bytes header;
    Big32(header, static_cast<std::uint32_t>(width));
    Big32(header, static_cast<std::uint32_t>(height));
    // Bit depth 8 and colour type 6 (RGBA) must match the four bytes per pixel written above; the
    // zeros are compression method, filter method and no interlacing.
    header += Bytes{8, 6, 0, 0, 0};
    Bytes png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return png;
}

/** A GIF of one pixel in two colours, with a graphic control extension. */
Bytes Gif()
{
    const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                                   0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0,
                                   0x3B};
    // The length is given explicitly because the table contains zero bytes, at which a plain C
    // string would end.
    return Bytes(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

/** A JPEG of 16 by 8 pixels in colour, progressive or baseline. */
Bytes Jpeg(bool progressive)
{
    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    // The error handler must be in place before the encoder is created, since creation can already
    // report errors.
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // A null buffer with size 0 makes libjpeg allocate the memory itself and grow it as needed.
    // The caller owns it and frees it below.
    jpeg_mem_dest(&encoder, &buffer, &size);
    encoder.image_width = 16;
    encoder.image_height = 8;
    encoder.input_components = 3;
    encoder.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. Quality and progression
    // change the defaults and so come after them.
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 50, TRUE);
    if (progressive)
        jpeg_simple_progression(&encoder);
    jpeg_start_compress(&encoder, TRUE);
    std::vector<unsigned char> row(16 * 3);
    while (encoder.next_scanline < encoder.image_height)
    {
        // Values past 255 wrap: the last sample of the last row is 47 * 5 + 7 * 30 = 445, stored
        // as 189.
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<unsigned char>(i * 5 + encoder.next_scanline * 30);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&encoder, rows, 1);
    }
    // Finishing flushes the encoder and settles buffer and size, so the copy has to come after it
    // and before the free.
    jpeg_finish_compress(&encoder);
    Bytes jpeg(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&encoder);
    std::free(buffer);
    return jpeg;
}

// Packs three bytes into 24 bits and writes them as four digits of six bits. Missing bytes count
// as 0 and their digits become '=', so the single byte 'M' (0x4D) gives "TQ==".
Bytes Base64(const Bytes& bytes)
{
    static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Bytes text;
    for (std::size_t i = 0; i < bytes.size(); i += 3)
    {
        // Without the casts to unsigned char, a byte from 0x80 up could be sign-extended and spoil
        // the other bits of the group.
        const std::uint32_t group = (static_cast<unsigned char>(bytes[i]) << 16) |
                                    (i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                                    (i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0);
        text += digits[(group >> 18) & 63];
        text += digits[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? digits[group & 63] : '=';
    }
    return text;
}

// The root declares the xlink prefix because several bodies use xlink:href.
Bytes Svg(const Bytes& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"8\" "
           "height=\"8\" viewBox=\"0 0 8 8\">" +
           body + "</svg>";
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    ::mkdir(folder.c_str(), 0755);
    // In uses.svg one use points to another use, and a further one names a text that is defined
    // only after it.
    const std::vector<std::pair<const char*, Bytes>> seeds = {
        {"stripes.png", Png(4, 3)},
        {"pixel.gif", Gif()},
        {"baseline.jpg", Jpeg(false)},
        {"progressive.jpg", Jpeg(true)},
        {"uses.svg", Svg("<defs><path id=\"p\" d=\"M1 1H7V7Z\"/><use id=\"u\" xlink:href=\"#p\"/></defs>"
                         "<use xlink:href=\"#u\" fill=\"red\" transform=\"translate(1 0)\"/>"
                         "<use xlink:href=\"#t\" x=\"1\" y=\"1\"/><text id=\"t\" y=\"6\">a<tspan>b</tspan></text>")},
        {"clips.svg", Svg("<clipPath id=\"c\"><rect width=\"4\" height=\"4\"/><circle cx=\"6\" cy=\"6\" r=\"2\"/>"
                          "</clipPath><g clip-path=\"url(#c)\"><rect width=\"8\" height=\"8\" fill=\"blue\"/></g>")},
        {"gradients.svg", Svg("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/><stop "
                              "offset=\"1\" stop-color=\"blue\"/></linearGradient><linearGradient id=\"h\" "
                              "xlink:href=\"#g\"/></defs><style>.a{stroke:url(#g)}</style><rect class=\"a\" "
                              "width=\"8\" height=\"8\" style=\"fill:url(#h)\"/>")},
        {"embedded.svg", Svg("<image width=\"4\" height=\"3\" xlink:href=\"data:image/png;base64," +
                             Base64(Png(4, 3)) + "\"/><switch><g><line x1=\"0\" y1=\"0\" x2=\"8\" y2=\"8\" "
                                                 "stroke=\"black\"/></g></switch>")},
    };
    for (const auto& [name, bytes] : seeds)
    {
        std::ofstream file(folder + "/" + name, std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A failed open is caught here too, because the stream stays in its failed state through
        // the write.
        if (!file)
        {
            std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}
