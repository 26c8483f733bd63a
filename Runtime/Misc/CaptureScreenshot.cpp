// Screenshots (see CaptureScreenshot.h).
#include "Runtime/Misc/CaptureScreenshot.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/ApplicationSpecificPersistentDataPath.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Holds one pending screenshot request, captures it when UpdateCaptureScreenshot runs, and writes
// the PNG file on a separate thread. Pixels are read and tiles rendered on the calling thread; the
// finished picture then passes to the writer as a job that owns everything it needs. With a super
// size of 2 or more the frame is rendered several times and the results are interleaved into one
// larger picture. The PNG writer and reader both keep pixel rows bottom first in memory, while the
// file stores them top first.
struct Request
{
    bool queued = false;
    std::string path;
    int superSize = 0;
};

// A picture's pixels. A supersampled one takes n * n times the screen's
// memory, and the global new ends the process when it cannot have it: a
// size the process cannot have fails the capture, not the player.
class CapturePixels
{
public:
    CapturePixels() = default;
    ~CapturePixels()
    {
        if (m_Data != nullptr)
            VX_FREE(kMemTexture, m_Data);
    }
    CapturePixels(const CapturePixels&) = delete;
    CapturePixels& operator=(const CapturePixels&) = delete;

    // width x height RGBA pixels (zero when asked: a picture that is read
    // whole into them need not be); false when they cannot be had.
    bool Make(size_t width, size_t height, bool zero = false)
    {
        size_t bytes = 0;
        // Both products are checked, so a size too large for size_t fails here and cannot wrap to
        // a small allocation.
        if (__builtin_mul_overflow(width, height, &bytes) || __builtin_mul_overflow(bytes, size_t(4), &bytes))
            return false;
        m_Data = static_cast<uint8_t*>(malloc_internal(bytes, kDefaultMemoryAlignment, kMemTexture,
                                                       kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (m_Data == nullptr)
            return false;
        if (zero)
            std::fill_n(m_Data, bytes, uint8_t(0));
        return true;
    }
    uint8_t* data() { return m_Data; }

private:
    uint8_t* m_Data = nullptr;
};

// Carries its own copy of the path, so the request can be reset while the file is still being
// written.
struct WriteJob
{
    std::string path;
    CapturePixels rgba;
    int width = 0;
    int height = 0;
};

Request gRequest;
Thread gCaptureScreenshotThread;
ScreenshotFramebufferReader gReader = nullptr;
ScreenshotSupersampleHooks gSupersampleHooks = {};

void* WriteImageAsyncThread(void* data)
{
    // Takes over the job that UpdateCaptureScreenshot released; the pixels are freed when this
    // thread function returns.
    std::unique_ptr<WriteJob> job(static_cast<WriteJob*>(data));
    if (!WriteRGBAImageAsPNGFile(job->path, job->rgba.data(), job->width, job->height))
        ErrorString("Failed to store screen shot");
    return nullptr;
}

bool ReadFramebuffer(int x, int y, int width, int height, uint8_t* rgba)
{
    // Without an installed reader the answer is false, which makes a plain capture fail with the
    // error message.
    return gReader != nullptr && gReader(x, y, width, height, rgba);
}

void CallIfSet(void (*function)())
{
    if (function != nullptr)
        function();
}

// Renders the frame again (cameras, GUI, overlay canvases) for one tile.
void RenderTile()
{
    const PlayerLoopServices& services = GetPlayerLoopServices();
    CallIfSet(services.RenderCameras);
    CallIfSet(services.RepaintGUI);
    CallIfSet(gPlayerLoopCallbacks.CanvasManagerRenderOverlays);
}
}

void QueueScreenshot(const std::string& fileName, int superSize)
{
    QueueScreenshotPath(AppendPathName(GetPersistentDataPathApplicationSpecific(), fileName), superSize);
}

void QueueScreenshotPath(const std::string& path, int superSize)
{
    // One request is held at a time: queueing again before the capture replaces the path and the
    // size.
    gRequest.queued = true;
    gRequest.path = path;
    // A size of -3 becomes 0 and 40 becomes 16. Both 0 and 1 give a plain capture at screen size.
    gRequest.superSize = std::clamp(superSize, 0, 16);
}

bool IsScreenshotQueued() { return gRequest.queued; }
std::string GetQueuedScreenshotPath() { return gRequest.queued ? gRequest.path : std::string(); }
int GetQueuedScreenshotSuperSize() { return gRequest.superSize; }

void UpdateCaptureScreenshot()
{
    if (!gRequest.queued)
        return;
    float rectX, rectY, rectWidth, rectHeight;
    GetRenderManagerWindowRect(rectX, rectY, rectWidth, rectHeight);
    // The conversion drops fractions, so a width of 99.9 is captured as 99. A width or height
    // below 1 leaves no job and ends in the error below.
    const int x = int(rectX), y = int(rectY), w = int(rectWidth), h = int(rectHeight);
    const int n = gRequest.superSize;

    std::unique_ptr<WriteJob> job;
    if (w > 0 && h > 0)
    {
        job = std::make_unique<WriteJob>();
        if (n < 2)
        {
            job->width = w;
            job->height = h;
            // A failed allocation or read drops the job, which frees its pixels and leads to the
            // common error message.
            if (!job->rgba.Make(size_t(w), size_t(h)) || !ReadFramebuffer(x, y, w, h, job->rgba.data()))
                job.reset();
        }
        else if (CapturePixels tile; size_t(w) * size_t(n) > size_t(INT_MAX) || size_t(h) * size_t(n) > size_t(INT_MAX) ||
                              !job->rgba.Make(size_t(w) * size_t(n), size_t(h) * size_t(n)) ||
                              !tile.Make(size_t(w), size_t(h), true))
            job.reset();
        else
        {
            // These int products cannot overflow, as the condition above limits them to INT_MAX.
            // It also makes both buffers before Begin is called, so each Begin here is followed by
            // its End.
            job->width = w * n;
            job->height = h * n;
            if (gSupersampleHooks.Begin != nullptr)
                gSupersampleHooks.Begin(n);
            // The whole frame is rendered n * n times, 16 times for a super size of 4, all within
            // this one call.
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                {
                    if (gSupersampleHooks.ShiftCameras != nullptr)
                        gSupersampleHooks.ShiftCameras(i, j, n);
                    RenderTile();
                    ReadFramebuffer(x, y, w, h, tile.data());
                    // Each tile supplies one pixel of every n x n block: pixel (c, r) goes to
                    // column c * n + j, row r * n + i. With n = 2, w = 100, i = 1, j = 0, r = 3
                    // and c = 5 that is column 10 of row 7, so pixel 7 * 200 + 10 = 1410 at byte
                    // 5640.
                    for (int r = 0; r < h; ++r)
                        for (int c = 0; c < w; ++c)
                            std::copy_n(tile.data() + (size_t(r) * w + c) * 4, 4,
                                        job->rgba.data() + (size_t(r * n + i) * job->width + size_t(c * n + j)) * 4);
                }
            CallIfSet(gSupersampleHooks.End);
        }
    }
    if (job)
    {
        // There is one writer thread, so a capture made while the previous file is still being
        // written blocks here until that file is done.
        gCaptureScreenshotThread.WaitForExit(false);
        job->path = gRequest.path;
        // release hands ownership to the thread function; the job must not be touched here
        // afterwards.
        gCaptureScreenshotThread.Run(&WriteImageAsyncThread, job.release());
    }
    else
        ErrorString("Failed to capture screen shot");
    // Also reached after a failure, so a capture that failed is not tried again in the next
    // update.
    gRequest = Request();
}

// Waits for a file that is being written. A request still in the queue is not captured by this
// call.
void FinishAllCaptureScreenshot() { gCaptureScreenshotThread.WaitForExit(false); }

void SetScreenshotFramebufferReader(ScreenshotFramebufferReader reader) { gReader = reader; }

ScreenshotSupersampleHooks& GetScreenshotSupersampleHooks() { return gSupersampleHooks; }

bool WriteRGBAImageAsPNGFile(const std::string& path, const uint8_t* rgba, int width, int height)
{
    if (width <= 0 || height <= 0 || rgba == nullptr)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    // Built before setjmp, so that a jump back from a libpng error does not skip the vector's
    // destructor. It holds one row of three bytes per pixel, as alpha is not stored.
    std::vector<png_byte> row(size_t(width) * 3);
    // An error inside the libpng calls below returns to this point with a nonzero value. The
    // branch is then skipped, written stays false, and the clean-up after it runs as usual.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // The image's rows run bottom first, the file's top first.
        for (int y = height - 1; y >= 0; --y)
        {
            const uint8_t* source = rgba + size_t(y) * size_t(width) * 4;
            for (int x = 0; x < width; ++x)
                std::copy_n(source + x * 4, 3, &row[size_t(x) * 3]);
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    // fclose stands first so that it always runs. It flushes buffered data, so a failure there, on
    // a full disk for instance, makes the whole write fail.
    written = std::fclose(file) == 0 && written;
    // A partly written picture is removed and not left behind under the requested name.
    if (!written)
        std::remove(path.c_str());
    return written;
}

namespace
{
// A file's header may claim any size: the picture is held to what a file
// of its length can hold (deflate expands its input at most 1032 times,
// and a pixel of one bit becomes four bytes) and to a side no screen or
// launch image reaches, before any buffer is made for it.
constexpr uint32_t kMostPNGSide = 16384;
// The product is 33024, so a file of 100 bytes may claim up to 3302400 bytes of RGBA. 900 x 900
// pixels need 3240000 and pass; 1000 x 1000 need 4000000 and are refused.
constexpr uint64_t kMostPNGExpansion = 1032 * 32;

bool FitsItsFile(const png_image& image, const std::string& path, std::string* error)
{
    std::error_code failure;
    const uintmax_t bytes = std::filesystem::file_size(path, failure);
    // Extreme header values could wrap this product, but the side limit is tested first, and
    // within that limit it is at most 16384 * 16384 * 4, which is 1 GiB.
    const uint64_t needed = uint64_t(image.width) * uint64_t(image.height) * 4;
    std::string reason;
    if (image.width > kMostPNGSide || image.height > kMostPNGSide)
        reason = Format("The PNG file %s claims %u x %u pixels, more than %u on a side", path.c_str(),
                        unsigned(image.width), unsigned(image.height), unsigned(kMostPNGSide));
    else if (failure || needed > uint64_t(bytes) * kMostPNGExpansion)
        reason = Format("The PNG file %s claims %u x %u pixels, more than its %llu bytes can hold", path.c_str(),
                        unsigned(image.width), unsigned(image.height),
                        static_cast<unsigned long long>(failure ? 0 : bytes));
    if (reason.empty())
        return true;
    if (error != nullptr)
        *error = reason;
    return false;
}
}  // namespace

bool ReadPNGFileAsRGBA(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height,
                       std::string* error)
{
    // The structure has to be zeroed and given its version before libpng's simplified reader
    // accepts it.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        if (error != nullptr)
            *error = Format("The PNG file %s cannot be read (%s)", path.c_str(), image.message);
        return false;
    }
    // The size test sits between reading the header and making the buffer. A refused image still
    // holds libpng's read state, which is why it is freed here; rgba is left as it was.
    if (!FitsItsFile(image, path, error))
    {
        png_image_free(&image);
        return false;
    }
    // Set before the size and stride macros are used, since both calculate from the format.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    // A negative row stride stores the rows bottom first.
    const png_int_32 stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(image));
    // For an image 3 pixels wide and 2 high the stride is -12: the file's top row is stored at
    // byte 12 and its bottom row at byte 0.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), stride, nullptr))
    {
        if (error != nullptr)
            *error = Format("The PNG file %s cannot be read (%s)", path.c_str(), image.message);
        png_image_free(&image);
        // The swap releases the memory as well, which clear would not do. After this failure the
        // caller has an empty vector.
        std::vector<uint8_t>().swap(rgba);
        return false;
    }
    // Written after the read has succeeded, so the caller's width and height keep their values on
    // every failure.
    width = int(image.width);
    height = int(image.height);
    return true;
}
