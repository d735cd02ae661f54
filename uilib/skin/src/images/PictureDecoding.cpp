/*
 * Turns the bytes of a PNG, JPEG or GIF file into a JUCE image, choosing the decoder by the
 * leading signature. Each decoder reads the size from the file's headers and checks it against
 * kMaxPicturePixels before it reserves memory for the pixels. PNG and JPEG rows go through one
 * shared conversion, while GIF looks its colours up in a palette and writes the image itself. A
 * file that cannot be decoded gives a null image, so callers test isValid(). No state is kept
 * between calls.
 */
#include "skin/images/PictureDecoding.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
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

// Dividing the limit avoids the overflow that width * height could run into; height > 0 is tested
// first, so the division is defined. With a limit of 100 and a height of 30, 100 / 30 gives 3: a
// width of 3 passes (90 pixels) and 4 fails (120).
bool IsWithinBound(std::size_t width, std::size_t height)
{
    return width > 0 && height > 0 && width <= kMaxPicturePixels / height;
}

/** A JUCE image of rows of RGB or RGBA pixels (stride bytes a pixel), premultiplied as JUCE keeps them. */
juce::Image MakeImage(const std::vector<unsigned char>& pixels, int width, int height, int stride, bool alpha)
{
    // The memory is left uncleared because the loops below write every pixel.
    juce::Image image(alpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* source = pixels.data() + static_cast<std::size_t>(y) * width * stride;
        for (int x = 0; x < width; ++x, source += stride)
        {
            const juce::uint8 a = alpha ? source[3] : 0xff;
            // The colour is handed over with straight alpha; setPixelColour does the
            // premultiplying for an ARGB image.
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
    // Must be read before format is overwritten below: until then it describes the file,
    // afterwards the requested output.
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    if (!IsWithinBound(png.width, png.height))
    {
        png_image_free(&png);
        return {};
    }
    // PNG_IMAGE_SIZE depends on the format, so this comes before the buffer is sized. Opaque files
    // are also read as four bytes a pixel, which is why MakeImage gets a stride of 4 whatever
    // alpha says.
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
    // Has to stay the first member: LeaveOnError casts the library's pointer to it back to the
    // whole JpegErrors.
    jpeg_error_mgr manager;
    std::jmp_buf leave;
};

// libjpeg requires that error_exit does not return. The jump runs no destructors on its way, so
// the frames it crosses must hold no C++ object that needs one; the pixel vector therefore belongs
// to DecodeJpeg.
void LeaveOnError(j_common_ptr decoder)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(decoder->err)->leave, 1);
}

// Replaces the default, which prints to stderr. Warnings, such as one for data that ends early, do
// not stop the decoding.
void KeepQuiet(j_common_ptr) {}

/** Decodes a JPEG file into RGB rows; false on any error (nothing but the decoder lives in this frame). */
bool DecodeJpegRows(const std::string& bytes, std::vector<unsigned char>& pixels, int& width, int& height)
{
    jpeg_decompress_struct decoder;
    JpegErrors errors;
    // Fills in the default handlers, so the two replacements must follow it.
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = LeaveOnError;
    errors.manager.output_message = KeepQuiet;
    jpeg_create_decompress(&decoder);
    // Gives 0 when first called and 1 when LeaveOnError jumps back here from a later library call.
    if (setjmp(errors.leave) != 0)
    {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    jpeg_mem_src(&decoder, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    decoder.mem->max_memory_to_use = kMaxJpegDecoderBytes;
    jpeg_read_header(&decoder, TRUE);
    // The frame header gives the size: a progressive file's decoder holds every coefficient of it.
    if (!IsWithinBound(decoder.image_width, decoder.image_height))
    {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    // jpeg_read_header chooses a default here and jpeg_start_decompress acts on it, so it is set
    // between the two. Greyscale is widened to RGB; a CMYK file has no such conversion and ends in
    // LeaveOnError.
    decoder.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoder);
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
        // jpeg_read_scanlines advances output_scanline, which moves the row and ends the loop. At
        // a width of 100, scanline 2 starts at byte 600.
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

/** The bytes giflib reads, from the start. */
struct GifSource
{
    const std::string& bytes;
    // Never exceeds bytes.size(), so the subtraction in ReadGifBytes cannot wrap.
    std::size_t at = 0;
};

// Near the end it returns fewer bytes than asked, which giflib takes as a read error. With 10
// bytes, at 8 and a count of 5, it copies 2 and moves to 10; the next call returns 0.
int ReadGifBytes(GifFileType* gif, GifByteType* target, int count)
{
    auto& source = *static_cast<GifSource*>(gif->UserData);
    const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
    const std::size_t length = std::min(wanted, source.bytes.size() - source.at);
    std::memcpy(target, source.bytes.data() + source.at, length);
    source.at += length;
    return static_cast<int>(length);
}

struct GifCloser
{
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

/** The first image of a GIF file, transparent where its graphic control says; a null image for a damaged file. */
juce::Image DecodeGif(const std::string& bytes)
{
    // Declared before gif, since giflib keeps a pointer to it for its reads.
    GifSource source{bytes};
    int error = 0;
    const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, ReadGifBytes, &error));
    if (gif == nullptr)
        return {};
    // A negative value means no transparent colour. giflib reports the same for a control block
    // without one, so the last control block before the image decides.
    int transparent = -1;
    for (;;)
    {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return {};
        if (type == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return {};
            GraphicsControlBlock control;
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
                DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
            // The remaining sub-blocks must be read up to the null one before the next record can
            // be asked for.
            while (block != nullptr)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return {};
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return {};
        break;
    }
    // The result has the size of this frame alone; its offset on the GIF's logical screen is not
    // applied.
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (colours == nullptr || frame.Width <= 0 || frame.Height <= 0 ||
        !IsWithinBound(static_cast<std::size_t>(frame.Width), static_cast<std::size_t>(frame.Height)))
        return {};
    const int width = frame.Width;
    const int height = frame.Height;
    std::vector<GifPixelType> indices(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Rows are decoded strictly in file order; y only says where the next one is stored.
    const auto readRow = [&](int y) {
        return DGifGetLine(gif.get(), indices.data() + static_cast<std::size_t>(y) * width, width) == GIF_OK;
    };
    if (frame.Interlace)
    {
        // The four passes of an interlaced image: every eighth row from 0, from 4, every fourth from 2, every second from 1.
        const int starts[] = {0, 4, 2, 1};
        // For a height of 10 the rows arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        const int steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = starts[pass]; y < height; y += steps[pass])
                if (!readRow(y))
                    return {};
    }
    else
    {
        for (int y = 0; y < height; ++y)
            if (!readRow(y))
                return {};
    }
    const bool alpha = transparent >= 0;
    juce::Image image(alpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true);
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int index = indices[static_cast<std::size_t>(y) * width + x];
            // Tested before the palette, so the transparent index may lie beyond it. Any other
            // index past the end, such as 6 in a map of 4 colours, becomes black.
            if (index == transparent)
                data.setPixelColour(x, y, juce::Colours::transparentBlack);
            else if (index < colours->ColorCount)
            {
                const GifColorType& colour = colours->Colors[index];
                data.setPixelColour(x, y, juce::Colour(colour.Red, colour.Green, colour.Blue));
            }
            else
                data.setPixelColour(x, y, juce::Colours::black);
        }
    return image;
}
} // namespace

// Looks at the signature only; DecodePicture can still return a null image for the same bytes.
bool LooksLikePicture(const std::string& bytes)
{
    return IsPng(bytes) || IsJpeg(bytes) || IsGif(bytes);
}

// The bytes alone decide: CheckedPictureLink may pass GIF data labelled image/png, and it is
// decoded as a GIF.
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
