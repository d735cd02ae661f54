#include "images/PictureDecoding.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace Brivant::JuceBrivantLib
{
namespace
{
bool StartsWith(const std::string& bytes, const char* signature, std::size_t length)
{
    return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

bool IsPng(const std::string& bytes)
{
    return StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8);
}

bool IsJpeg(const std::string& bytes)
{
    // Three bytes are enough: the fourth is the code of whichever marker comes next, so it differs
    // between files.
    return StartsWith(bytes, "\xff\xd8\xff", 3);
}

bool IsGif(const std::string& bytes)
{
    return StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6);
}

/**
    The memory a JPEG decoder may take: the coefficients of a progressive picture of the largest size
    (three components, two bytes each) and its rows, with room to spare.
*/
constexpr long kMaxJpegDecoderBytes = static_cast<long>(kMaxPicturePixels * 3 * 2 + (std::size_t(64) << 20));

// Divides instead of multiplying, so that huge sizes cannot overflow; the test of height comes
// first and keeps the division from dividing by zero. With a height of 4096 the limit of 33554432
// pixels allows a width up to 8192.
bool IsWithinBound(std::size_t width, std::size_t height)
{
    return width > 0 && height > 0 && width <= kMaxPicturePixels / height;
}

/** A JUCE image of rows of RGB or RGBA pixels (stride bytes a pixel), premultiplied as JUCE keeps them. */
juce::Image MakeImage(const std::vector<unsigned char>& pixels, int width, int height, int stride, bool alpha)
{
    // The image starts uncleared, since the loops below write each of its pixels.
    juce::Image image(alpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* source = pixels.data() + static_cast<std::size_t>(y) * width * stride;
        for (int x = 0; x < width; ++x, source += stride)
        {
            // Without alpha the fourth byte must not be read: at a stride of 3 it belongs to the
            // next pixel, or lies past the end for the last one.
            const juce::uint8 a = alpha ? source[3] : 0xff;
            data.setPixelColour(x, y, juce::Colour(source[0], source[1], source[2], a));
        }
    }
    return image;
}

juce::Image DecodePng(const std::string& bytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0)
        return {};
    // Has to be read before format is overwritten below, which would make every picture look as if
    // it had alpha.
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    if (!IsWithinBound(png.width, png.height))
    {
        // Leaving before png_image_finish_read means the reader's state has to be freed here.
        png_image_free(&png);
        return {};
    }
    // Asks for four bytes a pixel whatever the file holds, hence the stride of 4 below.
    // PNG_IMAGE_SIZE depends on this format, so the buffer is sized after it is set.
    png.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(png));
    // The simplified reader frees its state itself, also after an error.
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0)
        return {};
    return MakeImage(pixels, static_cast<int>(png.width), static_cast<int>(png.height), 4, alpha);
}

/** The library's error manager, which leaves the decoding instead of going on after an error. */
struct JpegErrors
{
    // Must stay the first member: LeaveOnError casts the library's pointer to it back to the whole
    // struct.
    jpeg_error_mgr manager;
    std::jmp_buf leave;
};

// libjpeg requires that error_exit does not return to it, so this jumps to the setjmp in
// DecodeJpegRows.
void LeaveOnError(j_common_ptr decoder)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(decoder->err)->leave, 1);
}

void KeepQuiet(j_common_ptr) {}

/** Decodes a JPEG file into RGB rows; false on any error (nothing but the decoder lives in this frame). */
bool DecodeJpegRows(const std::string& bytes, std::vector<unsigned char>& pixels, int& width, int& height)
{
    jpeg_decompress_struct decoder;
    JpegErrors errors;
    // Fills in all the default handlers, so the two replacements have to follow it.
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = LeaveOnError;
    errors.manager.output_message = KeepQuiet;
    jpeg_create_decompress(&decoder);
    // An error in a later library call arrives here with a nonzero value. The jump runs no
    // destructors, which is why the pixel vector belongs to the caller.
    if (setjmp(errors.leave) != 0)
    {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    jpeg_mem_src(&decoder, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    // The memory manager exists only once the decompressor is created. The limit comes to
    // 201326592 + 67108864 = 268435456 bytes.
    decoder.mem->max_memory_to_use = kMaxJpegDecoderBytes;
    jpeg_read_header(&decoder, TRUE);
    // The frame header gives the size: a progressive file's decoder holds every coefficient of it.
    if (!IsWithinBound(decoder.image_width, decoder.image_height))
    {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    // Reading the header sets a default here, and starting the decompressor uses the value, so it
    // is set between the two.
    decoder.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoder);
    // The row offsets below count on three bytes a pixel, and the output size is known only after
    // the start.
    if (decoder.output_components != 3 || !IsWithinBound(decoder.output_width, decoder.output_height))
    {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    width = static_cast<int>(decoder.output_width);
    height = static_cast<int>(decoder.output_height);
    pixels.resize(static_cast<std::size_t>(width) * height * 3);
    while (decoder.output_scanline < decoder.output_height)
    {
        // Reading a row advances output_scanline, which both moves the target and ends the loop.
        // At a width of 100, scanline 2 is stored from byte 600.
        JSAMPROW row = pixels.data() + static_cast<std::size_t>(decoder.output_scanline) * width * 3;
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    return true;
}

juce::Image DecodeJpeg(const std::string& bytes)
{
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    if (!DecodeJpegRows(bytes, pixels, width, height))
        return {};
    return MakeImage(pixels, width, height, 3, false);
}

/** What JUCE's decoder reads of a GIF file's first image before its pixels: its size and its code size. */
struct GifImage
{
    std::size_t width = 0;
    std::size_t height = 0;
    unsigned codeSize = 0;
};

/** The first image of a GIF file, found as JUCE's decoder finds it; false when there is none. */
bool FindGifImage(const std::string& bytes, GifImage& image)
{
    const auto byte = [&](std::size_t at) { return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])); };
    const auto little16 = [&](std::size_t at) { return byte(at) | (byte(at + 1) << 8); };
    const auto colourTable = [&](std::size_t flags) { return (flags & 0x80) != 0 ? 3 * (std::size_t(2) << (flags & 7)) : 0; };
    if (bytes.size() < 13)
        return false;
    // The header, then the global colour table when there is one.
    std::size_t at = 13 + colourTable(byte(10));
    while (at < bytes.size())
    {
        if (byte(at) == 0x2C)
        {
            // The image descriptor, its own colour table, then the code size of its pixels.
            if (at + 10 > bytes.size())
                return false;
            image.width = little16(at + 5);
            image.height = little16(at + 7);
            const std::size_t codeSizeAt = at + 10 + colourTable(byte(at + 9));
            if (codeSizeAt >= bytes.size())
                return false;
            image.codeSize = static_cast<unsigned>(byte(codeSizeAt));
            return true;
        }
        if (byte(at) != 0x21 || at + 2 > bytes.size())
            return false;
        // An extension: its label, then sub-blocks up to an empty one.
        at += 2;
        while (at < bytes.size() && byte(at) != 0)
            at += byte(at) + 1;
        ++at;
    }
    return false;
}

juce::Image DecodeGif(const std::string& bytes)
{
    GifImage image;
    // JUCE's decoder keeps a table of 4096 codes: a larger code size writes past it.
    if (!FindGifImage(bytes, image) || !IsWithinBound(image.width, image.height) || image.codeSize > kMaxGifCodeSize)
        return {};
    // JUCE's own decoder, which reads no further than the stream.
    juce::MemoryInputStream stream(bytes.data(), bytes.size(), false);
    return juce::GIFImageFormat().decodeImage(stream);
}
} // namespace

// Tests the signature alone, so DecodePicture may still return a null image for the same bytes.
bool LooksLikePicture(const std::string& bytes)
{
    return IsPng(bytes) || IsJpeg(bytes) || IsGif(bytes);
}

juce::Image DecodePicture(const std::string& bytes)
{
    if (IsPng(bytes))
        return DecodePng(bytes);
    if (IsJpeg(bytes))
        return DecodeJpeg(bytes);
    if (IsGif(bytes))
        return DecodeGif(bytes);
    return {};
}
} // namespace Brivant::JuceBrivantLib
