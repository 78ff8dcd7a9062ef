/*
 * Turns an image into PNG bytes in memory through libpng, which hands its output piece by piece to
 * a callback that appends to a stream. Rows are converted and written one at a time through a
 * single reused buffer. A libpng error jumps back to the setjmp point, where the structures are
 * freed and an empty block is returned.
 */
#include "PngEncoder.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace
{
constexpr int kCompressionLevel = 3;

void writeToStream (png_structp png, png_bytep data, png_size_t length)
{
    static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (png))->write (data, length);
}

// A memory stream needs no flushing, but passing null would select libpng's default flush, which
// expects a FILE pointer.
void flushStream (png_structp) {}
} // namespace

juce::MemoryBlock PngEncoder::encode (const juce::Image& image)
{
    if (!image.isValid ())
        return {};

    const bool alpha = image.hasAlphaChannel ();
    const int width = image.getWidth ();
    const int height = image.getHeight ();
    const int channels = alpha ? 4 : 3;

    // Everything with a destructor lives outside the region a libpng error can jump across.
    juce::MemoryOutputStream out;
    std::vector<png_byte> row ((std::size_t) (width * channels));
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return {};
    png_infop info = png_create_info_struct (png);
    // Must precede the calls below that can fail, since they jump here. png and info do not change
    // after this point, so their values still hold after a jump.
    if (info == nullptr || setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        return {};
    }

    png_set_write_fn (png, &out, writeToStream, flushStream);
    png_set_compression_level (png, kCompressionLevel);
    png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, 8,
                  alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);

    for (int y = 0; y < height; ++y)
    {
        auto* dest = row.data ();
        for (int x = 0; x < width; ++x)
        {
            // PNG stores straight alpha, and going through Colour also fixes the byte order as R,
            // G, B whatever the bitmap's own layout.
            const auto colour = pixels.getPixelColour (x, y); // un-premultiplied
            *dest++ = colour.getRed ();
            *dest++ = colour.getGreen ();
            *dest++ = colour.getBlue ();
            if (alpha)
                *dest++ = colour.getAlpha ();
        }
        png_write_row (png, row.data ());
    }
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return out.getMemoryBlock ();
}
