// PNG and JPEG decoding into textures and encoding of image views, over
// libpng and libjpeg. Both libraries report errors by jumping back to the
// call that set them up: every function that sets a jump point keeps only
// plain values in its own frame and leaves buffers to its caller, so a jump
// never skips a destructor.
//
// Index:
//   the fallback picture and shared helpers
//   JPEG decoding
//   PNG decoding
//   loading bytes into a texture
//   PNG and JPEG encoding
#include "Runtime/Graphics/ImageConversion.h"

#include <csetjmp>
#include <cstring>
#include <limits>

#include <jerror.h>
#include <png.h>

#include "Runtime/Export/JPEGMemorySource.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Rows bottom first; R red, . white.
const char* const kQuestionMarkRows[8] = {"...RR...", "...RR...", "........", "...RR...",
                                          "....RR..", ".RR..RR.", ".RR..RR.", "..RRRR.."};

// What libjpeg may allocate for one image: room for a 4096 x 4096
// progressive picture, refused (cleanly) far before a forged header could
// exhaust memory.
constexpr long kJpegMemoryLimit = 256L * 1024 * 1024;

// No device of this system compresses textures on load.
constexpr bool kDevicesCompressOnLoad = false;

// Images loaded from bytes come from outside (downloads, files): a few
// kilobytes may declare any size, so they are held to what a phone's
// texture can be.
constexpr uint32_t kMaxLoadedImageSide = 4096;

// Checked on the size the header declares, before storage for the pixels is prepared. The limit
// applies to each side and is inclusive: 4096 x 4096 passes, 4097 x 1 is refused with an error
// message.
bool FitsLoadedImageLimit(uint32_t width, uint32_t height)
{
    if (width <= kMaxLoadedImageSide && height <= kMaxLoadedImageSide)
        return true;
    ErrorString(Format("Image of %u x %u pixels is larger than %u pixels on a side and is not loaded", width, height,
                       kMaxLoadedImageSide));
    return false;
}

// The texture's data matches an image of the size and format already.
bool TextureMatches(const Texture2D& texture, int width, int height, TextureFormat format)
{
    return texture.GetDataWidth() == width && texture.GetDataHeight() == height &&
           texture.GetTextureFormat() == format && texture.HasMemoryCopy() && texture.GetImageCount() >= 1;
}

// Keeps the present storage when size and format already match, so loading the same kind of image
// again skips InitTexture. Otherwise the texture is set up anew with one image, and it asks for
// mip levels only if it had them before. On false the decoders must not ask for a write reference.
bool PrepareTexture(Texture2D& texture, int width, int height, TextureFormat format)
{
    if (TextureMatches(texture, width, height, format))
        return true;
    return texture.InitTexture(width, height, format, texture.HasMipMap() ? Texture2D::kMipmapMask : 0, 1);
}

// --- JPEG decoding ---

struct JpegErrorManager
{
    // Must stay the first member: the callbacks get a pointer to this jpeg_error_mgr and cast it
    // back to the whole JpegErrorManager.
    jpeg_error_mgr manager;
    // Filled by setjmp in DecodeJpeg or EncodeJpeg. It is valid only while that call is still
    // running, so libjpeg calls that may fail belong inside those two functions.
    jmp_buf jump;
    // libjpeg's own handler, saved before EmitJpegMessage takes its place so that it can still be
    // called.
    void (*defaultEmitMessage)(j_common_ptr, int) = nullptr;
    // The data ran out (the source then supplies an end marker) and a scan
    // met that marker before its last block: the picture was cut short.
    bool reachedEnd = false;
    bool scanCut = false;
};

// A negative level marks a warning about damaged data, after which libjpeg carries on; higher
// levels are trace messages. The two warnings that together mean a cut-short picture are recorded
// here, and DecodeJpeg turns them into a failure. Either one alone is tolerated, for instance a
// file that lacks only its end marker.
void EmitJpegMessage(j_common_ptr info, int level)
{
    JpegErrorManager* error = reinterpret_cast<JpegErrorManager*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        error->reachedEnd = true;
    else if (level < 0 && info->err->msg_code == JWRN_HIT_MARKER)
        error->scanCut = true;
    error->defaultEmitMessage(info, level);
}

// Sends libjpeg's text to the console log in place of its default, which prints to stderr.
// JMSG_LENGTH_MAX is the size that format_message expects of the buffer.
void OutputJpegMessage(j_common_ptr info)
{
    char buffer[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, buffer);
    printf_console("%s\n", buffer);
}

// libjpeg requires that error_exit does not return, since the state it was called from cannot
// continue. The message is formatted before the jump, while the error's details are still at hand.
[[noreturn]] void vexel_jpeg_error_exit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Decodes into the texture; the decompressor is set up and torn down by
// the caller. No object with a destructor lives in this frame.
bool DecodeJpeg(jpeg_decompress_struct& info, JpegErrorManager& error, Texture2D& texture, const uint8_t* bytes,
                size_t length, std::vector<uint8_t>& scanline)
{
    // An error in any libjpeg call below comes back here with a nonzero value. Nothing set after
    // this point is read on that path, because locals changed between setjmp and longjmp have
    // indeterminate values unless volatile.
    if (setjmp(error.jump))
        return false;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kJpegMemoryLimit;
    jpeg_memory_src(&info, bytes, length);
    jpeg_read_header(&info, TRUE);
    if (!FitsLoadedImageLimit(info.image_width, info.image_height))
        return false;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
    const int components = info.output_components;
    // Grayscale files give 1 component and colour files 3. CMYK files come out of libjpeg with 4,
    // which the row conversion below cannot handle, so they are refused before the texture is
    // touched.
    if (components != 1 && components != 3)
        return false;
    if (static_cast<uint64_t>(width) * components > static_cast<uint64_t>(std::numeric_limits<int>::max()))
        return false;
    if (!PrepareTexture(texture, width, height, kTexFormatRGB24))
        return false;
    ImageReference destination;
    if (!texture.GetWriteImageReference(&destination, 0, 0))
        return false;
    // The vector belongs to LoadJpegIntoTexture, so its memory is released normally even when a
    // libjpeg error jumps out of this frame.
    scanline.resize(static_cast<size_t>(width) * components);
    while (info.output_scanline < info.output_height)
    {
        const int row = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {scanline.data()};
        // After the end of the data libjpeg would go on delivering rows of filler. Stopping as
        // soon as both flags are set turns a truncated file into a failure instead of a partly
        // gray picture.
        if (jpeg_read_scanlines(&info, rows, 1) != 1 || (error.reachedEnd && error.scanCut))
            return false;
        // JPEG delivers the top row first, while the texture keeps its bottom row first: in a
        // picture 8 rows high, scanline 0 goes to row 7 and scanline 7 to row 0.
        uint8_t* out = destination.GetRowPtr(height - 1 - row);
        const uint8_t* in = scanline.data();
        if (components == 3)
            std::memcpy(out, in, static_cast<size_t>(width) * 3);
        else
            for (int x = 0; x < width; ++x)
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
    }
    jpeg_finish_decompress(&info);
    // A progressive picture reads every scan before its first row.
    return !(error.reachedEnd && error.scanCut);
}

// --- PNG decoding ---

struct PngSource
{
    // Borrowed from the caller of LoadPngIntoTexture and not freed here; the bytes must stay in
    // place until decoding ends.
    const uint8_t* bytes;
    size_t length;
    size_t offset;
};

// Replaces libpng's file reading. libpng expects exactly count bytes or an error, so a short read
// is not an option.
void ReadPngBytes(png_structp png, png_bytep out, png_size_t count)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // The offset never passes the length, so the subtraction cannot wrap. Comparing against the
    // remainder also avoids the overflow that offset + count could have with a huge count.
    if (count > source->length - source->offset)
        png_error(png, "Read past the end of the data");
    std::memcpy(out, source->bytes + source->offset, count);
    source->offset += count;
}

// libpng requires that the error handler does not return. The jump goes to the setjmp in DecodePng
// or EncodePng, whichever is running.
void OnPngError(png_structp png, png_const_charp message)
{
    printf_console("libpng error: %s\n", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

bool DecodePng(png_structp png, png_infop info, Texture2D& texture, std::vector<png_bytep>& rows)
{
    // libpng errors raised below, including those from ReadPngBytes, arrive here. The png and info
    // structs are left for the caller to destroy.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, Texture2D::kMaxSide, Texture2D::kMaxSide);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (!FitsLoadedImageLimit(width, height))
        return false;
    // From here to the filler, the transformations bring every PNG kind to 8-bit samples in A, R,
    // G, B byte order, which is what kTexFormatARGB32 stores. They must all be requested before
    // png_read_update_info, which computes the resulting row layout.
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Transparency given as a palette table or as a single transparent colour becomes a real alpha
    // channel, which the swap below then moves to the front.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_swap_alpha(png);
    // Only images without an alpha channel get this byte: an opaque 0xFF placed ahead of R, G and
    // B, where the swap puts the alpha of the others.
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    // Gamma correction is applied only if the file states its gamma; other files keep their sample
    // values.
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    // Gives 7 for an interlaced file and 1 otherwise. The call also makes libpng place each pass's
    // pixels at their final positions within full-width rows.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows are written straight into the texture, so their size must be exactly 4 bytes per
    // pixel: 400 bytes for a width of 100. Any other result would overrun or misplace pixels.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        return false;
    if (!PrepareTexture(texture, static_cast<int>(width), static_cast<int>(height), kTexFormatARGB32))
        return false;
    ImageReference destination;
    if (!texture.GetWriteImageReference(&destination, 0, 0))
        return false;
    // The row pointers run in reverse because PNG starts at the top and the texture at the bottom.
    // For a height of 4, rows[0] points to texture row 3.
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = destination.GetRowPtr(static_cast<int>(height - 1 - y));
    // Each pass fills in only its own pixels and relies on those of earlier passes still being in
    // the rows. The texture memory serves as that store, so no second buffer is needed.
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, rows.data(), nullptr, height);
    // Reads on to the end chunk, so a file whose tail is missing fails even though its pixels have
    // all arrived.
    png_read_end(png, nullptr);
    return true;
}
} // namespace

// Expands the text rows into RGB24 on the first call and returns the same static buffer
// afterwards, so callers must neither free nor change it. Pixel (3, 0) is an 'R' and starts at
// byte (0 * 8 + 3) * 3 = 9 with the values 255, 0, 0.
const uint8_t* GetQuestionMarkPicture()
{
    static uint8_t picture[8 * 8 * 3];
    static bool built = false;
    if (!built)
    {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const bool red = kQuestionMarkRows[y][x] == 'R';
                uint8_t* p = picture + (y * 8 + x) * 3;
                p[0] = 255;
                p[1] = p[2] = red ? 0 : 255;
            }
        built = true;
    }
    return picture;
}

// Accepts null and sets the pointer to null, so calling it twice on the same variable is harmless.
// The buffer must come from new[].
void FreeLoadImageBuffer(uint8_t*& buffer)
{
    delete[] buffer;
    buffer = nullptr;
}

// Owns everything that needs cleaning up, namely the decompressor, the error manager and the
// scanline, while DecodeJpeg does the work that may jump. On failure the texture may already have
// been resized or partly written.
bool LoadJpegIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress,
                         uint8_t** compressedOut)
{
    if (compressedOut != nullptr)
        *compressedOut = nullptr;
    // Compression on load has no compressor in this system.
    if (compress || bytes == nullptr)
        return false;
    jpeg_decompress_struct info;
    // With the struct zeroed, jpeg_destroy_decompress finds no memory manager and does nothing if
    // jpeg_create_decompress itself fails.
    std::memset(&info, 0, sizeof(info));
    JpegErrorManager error;
    // jpeg_std_error fills in all the handlers, so the replacements must come after it. The old
    // emit_message has to be saved before it is overwritten, or EmitJpegMessage would end up
    // calling itself.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = vexel_jpeg_error_exit;
    error.manager.output_message = OutputJpegMessage;
    error.defaultEmitMessage = error.manager.emit_message;
    error.manager.emit_message = EmitJpegMessage;
    std::vector<uint8_t> scanline;
    const bool decoded = DecodeJpeg(info, error, texture, bytes, length, scanline);
    jpeg_destroy_decompress(&info);
    return decoded;
}

bool LoadPngIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress,
                        uint8_t** compressedOut)
{
    if (compressedOut != nullptr)
        *compressedOut = nullptr;
    // The length test must come before png_sig_cmp, which reads 8 bytes. The check only peeks at
    // the signature: the source below still starts at offset 0, because libpng reads the signature
    // again itself.
    if (compress || bytes == nullptr || length < 8 || png_sig_cmp(bytes, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source = {bytes, length, 0};
    png_set_read_fn(png, &source, ReadPngBytes);
    std::vector<png_bytep> rows;
    const bool decoded = DecodePng(png, info, texture, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

// Tries JPEG first, then PNG, then falls back to the question mark. PNG bytes therefore fail once
// in libjpeg, which logs a message and stops at the header before the texture is touched.
bool LoadMemoryBufferIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length,
                                 LoadImageCompression compression, bool makeNoLongerReadable)
{
    const bool compress = compression != 0 && kDevicesCompressOnLoad;
    uint8_t* compressed = nullptr;
    bool decoded = LoadJpegIntoTexture(texture, bytes, length, compress, &compressed);
    if (!decoded)
    {
        FreeLoadImageBuffer(compressed);
        decoded = LoadPngIntoTexture(texture, bytes, length, compress, &compressed);
    }
    // A decoder that failed midway may have resized the texture or written some of its rows.
    // Setting it up again as 8 x 8 RGB24 without mip levels makes it match the picture copied in;
    // decoded stays false, so the caller still learns of the failure.
    if (!decoded && texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1))
    {
        ImageReference destination;
        if (texture.GetWriteImageReference(&destination, 0, 0))
            destination.BlitImage(ImageReference(8, 8, 24, kTexFormatRGB24, const_cast<uint8_t*>(GetQuestionMarkPicture())));
    }
    const TextureFormat format = texture.GetTextureFormat();
    FreeLoadImageBuffer(compressed);
    if (format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5)
        return false;
    if (makeNoLongerReadable)
        texture.SetDeviceOnly();
    texture.UpdateImageData();
    return decoded;
}

// --- PNG and JPEG encoding ---

namespace
{
// Appends each piece libpng produces to the caller's vector, keeping whatever it held before.
void WritePngBytes(png_structp png, png_bytep data, png_size_t count)
{
    std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// A vector has nothing to flush, but the function must exist: given a null flush callback, libpng
// uses its default, which treats the io pointer as a FILE.
void FlushPng(png_structp) {}

bool EncodePng(png_structp png, png_infop info, const Image& image, std::vector<uint8_t>& out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, WritePngBytes, FlushPng);
    // Level 1 is zlib's fastest setting; it trades larger files for speed and does not change the
    // pixels.
    png_set_compression_level(png, 1);
    // ConvertImageToPNGBuffer passes only RGB24 or RGBA32 images, so everything that is not RGB24
    // has four bytes in R, G, B, A order.
    const int colorType = image.GetFormat() == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()), static_cast<png_uint_32>(image.GetHeight()),
                 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetRowPtr(y));
    png_write_end(png, info);
    return true;
}

// The manager must stay the first member, because the callbacks cast info->dest back to this
// struct. Both pointers are borrowed from ConvertImageToJPGBuffer.
struct JpegDestination
{
    jpeg_destination_mgr manager;
    std::vector<uint8_t>* out;
    JOCTET* buffer;
};
constexpr size_t kJpegBufferSize = 65535;

// Called by libjpeg when compression starts and by EmptyJpegBuffer after each full buffer, to
// offer the whole buffer again.
void InitJpegDestination(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kJpegBufferSize;
}

// Runs when the buffer is full. All kJpegBufferSize bytes are taken regardless of free_in_buffer,
// which libjpeg does not keep up to date at this point. Returning TRUE tells it to go on.
boolean EmptyJpegBuffer(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    destination->out->insert(destination->out->end(), destination->buffer, destination->buffer + kJpegBufferSize);
    InitJpegDestination(info);
    return TRUE;
}

// Appends the last, partly filled buffer: with 65000 bytes still free, 65535 - 65000 = 535 bytes
// are written.
void TermJpegDestination(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    destination->out->insert(destination->out->end(), destination->buffer,
                             destination->buffer + (kJpegBufferSize - destination->manager.free_in_buffer));
}

bool EncodeJpeg(jpeg_compress_struct& info, JpegErrorManager& error, JpegDestination& destination, const Image& image,
                int quality)
{
    if (setjmp(error.jump))
        return false;
    jpeg_create_compress(&info);
    info.dest = &destination.manager;
    info.image_width = static_cast<JDIMENSION>(image.GetWidth());
    info.image_height = static_cast<JDIMENSION>(image.GetHeight());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults derives its settings from in_color_space, so that must be set first; the
    // quality call then has to follow, or the defaults would overwrite its tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, FALSE);
    jpeg_start_compress(&info, TRUE);
    // Image rows are stored bottom first and JPEG wants the top row first, hence the descending
    // loop.
    for (int y = image.GetHeight() - 1; y >= 0; --y)
    {
        JSAMPROW row = image.GetRowPtr(y);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}
} // namespace

// Copies the view into an RGB24 or RGBA32 image, then appends the encoded bytes to out. Earlier
// contents of out are kept, and a failure partway can leave some encoded bytes at its end.
bool ConvertImageToPNGBuffer(const ImageReference& image, std::vector<uint8_t>& out)
{
    if (!image.IsValid())
        return false;
    const TextureFormat format = image.GetFormat();
    // These formats carry no alpha, so three channels are enough; every other format goes through
    // RGBA32.
    const bool rgb = format == kTexFormatRGB24 || format == kTexFormatRGB565 || format == kTexFormatBGR24;
    Image converted(image.GetWidth(), image.GetHeight(), rgb ? kTexFormatRGB24 : kTexFormatRGBA32);
    if (!converted.IsValid())
        return false;
    converted.BlitImage(image, ImageReference::BLIT_COPY);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    out.reserve(out.size() + 4096);
    // Since out may not be empty on entry, success is judged by growth rather than by its size.
    const size_t before = out.size();
    const bool encoded = EncodePng(png, info, converted, out);
    png_destroy_write_struct(&png, &info);
    return encoded && out.size() > before;
}

bool ConvertImageToPNGFile(const ImageReference& image, const std::string& path)
{
    std::vector<uint8_t> bytes;
    // WriteBytesToFile takes the count as an int, so larger results are refused before the cast.
    if (!ConvertImageToPNGBuffer(image, bytes) || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return false;
    return WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), path);
}

// Works like the PNG encoder but always converts to RGB24, so alpha is dropped. The bytes are
// appended to out, and libjpeg limits quality to 1 to 100.
bool ConvertImageToJPGBuffer(const ImageReference& image, std::vector<uint8_t>& out, int quality)
{
    if (!image.IsValid())
        return false;
    Image converted(image.GetWidth(), image.GetHeight(), kTexFormatRGB24);
    if (!converted.IsValid())
        return false;
    converted.BlitImage(image, ImageReference::BLIT_COPY);
    // Kept in this frame, not in EncodeJpeg, so that a jump out of libjpeg cannot skip its
    // destructor.
    std::vector<JOCTET> buffer(kJpegBufferSize);
    JpegDestination destination = {};
    destination.manager.init_destination = InitJpegDestination;
    destination.manager.empty_output_buffer = EmptyJpegBuffer;
    destination.manager.term_destination = TermJpegDestination;
    destination.out = &out;
    destination.buffer = buffer.data();
    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof(info));
    JpegErrorManager error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = vexel_jpeg_error_exit;
    error.manager.output_message = OutputJpegMessage;
    error.defaultEmitMessage = error.manager.emit_message;
    error.manager.emit_message = EmitJpegMessage;
    const size_t before = out.size();
    const bool encoded = EncodeJpeg(info, error, destination, converted, quality);
    jpeg_destroy_compress(&info);
    return encoded && out.size() > before;
}
