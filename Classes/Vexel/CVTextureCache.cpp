// The texture cache and video sampling over OpenGL ES (see
// CVTextureCache.h).
#include "Classes/Vexel/CVTextureCache.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>

#include "Classes/IPlayerLayer.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/VexelAppController.h"
#include "Platform/Host/HostGL.h"
#include "Runtime/Utilities/LogAssert.h"

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif

namespace
{
// The status codes the failures print.
constexpr int kCVReturnInvalidArgument = -6661;
constexpr int kCVReturnPixelBufferNotOpenGLCompatible = -6683;

// The largest pixel buffer side: the textures made of them are no larger.
constexpr unsigned kMostBufferSide = 8192;
// Names given back and kept per cache for frames of the same size.
constexpr size_t kMostRecycledTextures = 4;

int gLiveCacheTextures = 0;

struct Object
{
    virtual ~Object() = default;
    int references = 1;
};

// The cache's context current for a scope (its names live in that share
// group); nothing to switch once the application has gone.
class CacheContext
{
public:
    explicit CacheContext(HostGLContext* context)
    {
        if (GetAppControllerPtr() != nullptr)
            m_Scope = std::make_unique<ScopedGLContext>(ShellGL(), context);
    }

private:
    std::unique_ptr<ScopedGLContext> m_Scope;
};
}  // namespace

struct CVPixelBuffer : Object
{
    unsigned width = 0, height = 0;
    std::vector<uint8_t> pixels;
    // The render target made over the buffer, whose pixels a lock reads.
    CVTextureCacheTexture* renderedBy = nullptr;
};

struct CMSampleBuffer : Object
{
    CVPixelBuffer* image = nullptr;
    double presentationTime = 0;
    ~CMSampleBuffer() override { CVRelease(image); }
};

struct CVTextureCache : Object
{
    HostGLContext* context = nullptr;
    // Format and internal format a BGRA upload takes, or 0: swizzle first.
    GLenum uploadFormat = 0;
    GLint internalFormat = 0;
    // Names given back since the last flush, and those a flush made ready.
    struct Name
    {
        GLuint name;
        unsigned width, height;
    };
    std::vector<Name> givenBack;
    std::vector<Name> recycled;
    std::vector<uint8_t> swizzled;

    ~CVTextureCache() override
    {
        std::vector<GLuint> names;
        for (const Name& n : givenBack)
            names.push_back(n.name);
        for (const Name& n : recycled)
            names.push_back(n.name);
        if (!names.empty() && GetAppControllerPtr() != nullptr)
        {
            CacheContext current(context);
            glDeleteTextures(GLsizei(names.size()), names.data());
        }
    }
};

struct CVTextureCacheTexture : Object
{
    CVTextureCache* cache = nullptr;
    CVPixelBuffer* buffer = nullptr;
    GLuint name = 0;
    unsigned width = 0, height = 0;

    ~CVTextureCacheTexture() override
    {
        if (buffer != nullptr && buffer->renderedBy == this)
            buffer->renderedBy = nullptr;
        if (name != 0)
            cache->givenBack.push_back({name, width, height});
        CVRelease(buffer);
        CVRelease(cache);
        --gLiveCacheTextures;
    }
};

void CVRetain(void* object)
{
    if (object != nullptr)
        ++static_cast<Object*>(object)->references;
}

void CVRelease(void* object)
{
    if (object == nullptr)
        return;
    Object* counted = static_cast<Object*>(object);
    if (--counted->references == 0)
        delete counted;
}

// ---- pixel buffers ----------------------------------------------------------

CVPixelBuffer* CVPixelBufferCreate(unsigned width, unsigned height)
{
    if (width == 0 || height == 0 || width > kMostBufferSide || height > kMostBufferSide)
        return nullptr;
    CVPixelBuffer* buffer = new CVPixelBuffer();
    buffer->width = width;
    buffer->height = height;
    buffer->pixels.assign(size_t(width) * size_t(height) * 4, 0);
    return buffer;
}

CVPixelBuffer* CVPixelBufferCreateWithPixels(unsigned width, unsigned height, std::vector<uint8_t>&& pixels)
{
    if (width == 0 || height == 0 || width > kMostBufferSide || height > kMostBufferSide ||
        pixels.size() != size_t(width) * size_t(height) * 4)
        return nullptr;
    CVPixelBuffer* buffer = new CVPixelBuffer();
    buffer->width = width;
    buffer->height = height;
    buffer->pixels = std::move(pixels);
    return buffer;
}

size_t CVPixelBufferGetWidth(const CVPixelBuffer* buffer) { return buffer != nullptr ? buffer->width : 0; }
size_t CVPixelBufferGetHeight(const CVPixelBuffer* buffer) { return buffer != nullptr ? buffer->height : 0; }
size_t CVPixelBufferGetBytesPerRow(const CVPixelBuffer* buffer) { return buffer != nullptr ? buffer->width * 4 : 0; }
uint8_t* CVPixelBufferGetBaseAddress(CVPixelBuffer* buffer)
{
    return buffer != nullptr ? buffer->pixels.data() : nullptr;
}
std::vector<uint8_t>& CVPixelBufferPixels(CVPixelBuffer* buffer) { return buffer->pixels; }

namespace
{
// The render target's pixels into its buffer (RGBA read, BGRA kept).
void ReadBack(CVPixelBuffer& buffer)
{
    const CVTextureCacheTexture& texture = *buffer.renderedBy;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GLsizei(buffer.width), GLsizei(buffer.height), GL_RGBA, GL_UNSIGNED_BYTE,
                     buffer.pixels.data());
        for (size_t i = 0; i < buffer.pixels.size(); i += 4)
            std::swap(buffer.pixels[i], buffer.pixels[i + 2]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
}
}  // namespace

void CVPixelBufferLockBaseAddress(CVPixelBuffer* buffer, bool)
{
    if (buffer != nullptr && buffer->renderedBy != nullptr)
        ReadBack(*buffer);
}

void CVPixelBufferUnlockBaseAddress(CVPixelBuffer*, bool) {}

// ---- sample buffers ---------------------------------------------------------

CMSampleBuffer* CMSampleBufferCreateForImageBuffer(CVPixelBuffer* image, double presentationTime)
{
    CMSampleBuffer* sample = new CMSampleBuffer();
    CVRetain(image);
    sample->image = image;
    sample->presentationTime = presentationTime;
    return sample;
}

CVPixelBuffer* CMSampleBufferGetImageBuffer(const CMSampleBuffer* sample)
{
    return sample != nullptr ? sample->image : nullptr;
}

double CMSampleBufferGetPresentationTimeStamp(const CMSampleBuffer* sample)
{
    return sample != nullptr ? sample->presentationTime : 0;
}

// ---- the texture-cache functions ----------------------------------------------

bool CanUseCVTextureCache() { return true; }

CVTextureCache* CreateCVTextureCache()
{
    if (!CanUseCVTextureCache())
        return nullptr;
    HostGLContext* context = VexelSelectedRenderingAPI() == apiMetal ? nullptr : VexelGetMainScreenContextGLES();
    if (context == nullptr)
    {
        printf_console("Error at CVOpenGLESTextureCacheCreate: %d", kCVReturnInvalidArgument);
        return nullptr;
    }
    CVTextureCache* cache = new CVTextureCache();
    cache->context = context;
    ScopedGLContext current(ShellGL(), context);
    // A BGRA upload as the device allows it; else the rows are swizzled.
    if (HasGLExtension("GL_APPLE_texture_format_BGRA8888"))
    {
        cache->uploadFormat = GL_BGRA_EXT;
        cache->internalFormat = GL_RGBA;
    }
    else if (HasGLExtension("GL_EXT_texture_format_BGRA8888"))
    {
        cache->uploadFormat = GL_BGRA_EXT;
        cache->internalFormat = GL_BGRA_EXT;
    }
    return cache;
}

void FlushCVTextureCache(CVTextureCache* cache)
{
    if (!CanUseCVTextureCache() || cache == nullptr)
        return;
    for (const CVTextureCache::Name& name : cache->givenBack)
        cache->recycled.push_back(name);
    cache->givenBack.clear();
    if (cache->recycled.size() > kMostRecycledTextures)
    {
        CacheContext current(cache->context);
        const size_t extra = cache->recycled.size() - kMostRecycledTextures;
        for (size_t i = 0; i < extra; ++i)
            glDeleteTextures(1, &cache->recycled[i].name);
        cache->recycled.erase(cache->recycled.begin(), cache->recycled.begin() + long(extra));
    }
}

CVTextureCacheTexture* CreateTextureFromCVTextureCache(CVTextureCache* cache, CVPixelBuffer* buffer, unsigned width,
                                                       unsigned height)
{
    if (!CanUseCVTextureCache() || cache == nullptr || buffer == nullptr)
        return nullptr;
    if (width != buffer->width || height != buffer->height)
    {
        printf_console("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", kCVReturnInvalidArgument);
        return nullptr;
    }
    CacheContext current(cache->context);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    const uint8_t* pixels = buffer->pixels.data();
    GLenum format = cache->uploadFormat;
    GLint internalFormat = cache->internalFormat;
    if (format == 0)
    {
        cache->swizzled.assign(buffer->pixels.begin(), buffer->pixels.end());
        for (size_t i = 0; i < cache->swizzled.size(); i += 4)
            std::swap(cache->swizzled[i], cache->swizzled[i + 2]);
        pixels = cache->swizzled.data();
        format = GL_RGBA;
        internalFormat = GL_RGBA;
    }
    GLuint name = 0;
    bool reused = false;
    for (auto it = cache->recycled.begin(); it != cache->recycled.end(); ++it)
        if (it->width == width && it->height == height)
        {
            name = it->name;
            cache->recycled.erase(it);
            reused = true;
            break;
        }
    if (!reused)
        glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (reused)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), format, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, GLsizei(width), GLsizei(height), 0, format, GL_UNSIGNED_BYTE,
                     pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR)
    {
        glDeleteTextures(1, &name);
        printf_console("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d",
                       kCVReturnPixelBufferNotOpenGLCompatible);
        return nullptr;
    }
    CVTextureCacheTexture* texture = new CVTextureCacheTexture();
    ++gLiveCacheTextures;
    CVRetain(cache);
    CVRetain(buffer);
    texture->cache = cache;
    texture->buffer = buffer;
    texture->name = name;
    texture->width = width;
    texture->height = height;
    return texture;
}

unsigned GetGLTextureFromCVTextureCache(const CVTextureCacheTexture* texture)
{
    assert(VexelSelectedRenderingAPI() != apiMetal && "a GL texture asked for under Metal");
    if (!CanUseCVTextureCache() || texture == nullptr)
        return 0;
    return texture->name;
}

void* GetMetalTextureFromCVTextureCache(const CVTextureCacheTexture*)
{
    // No cache is ever made under Metal on this host, so no texture of one.
    assert(VexelSelectedRenderingAPI() == apiMetal && "a Metal texture asked for under OpenGL ES");
    return nullptr;
}

NativeTextureHandle GetTextureFromCVTextureCache(const CVTextureCacheTexture* texture)
{
    if (VexelSelectedRenderingAPI() == apiMetal)
        return NativeTextureHandle(GetMetalTextureFromCVTextureCache(texture));
    return GetGLTextureFromCVTextureCache(texture);
}

CVPixelBuffer* CreatePixelBufferForCVTextureCache(unsigned width, unsigned height)
{
    return CVPixelBufferCreate(width, height);
}

CVTextureCacheTexture* CreateReadableRTFromCVTextureCache(CVTextureCache* cache, unsigned width, unsigned height,
                                                          CVPixelBuffer** pixelBuffer)
{
    CVPixelBuffer* buffer = CreatePixelBufferForCVTextureCache(width, height);
    if (pixelBuffer != nullptr)
        *pixelBuffer = buffer;
    CVTextureCacheTexture* texture = CreateTextureFromCVTextureCache(cache, buffer, width, height);
    if (texture != nullptr)
        buffer->renderedBy = texture;
    if (pixelBuffer == nullptr)
        CVRelease(buffer);
    return texture;
}

bool IsCVTextureFlipped(const CVTextureCacheTexture* texture)
{
    // The buffer's first row is the picture's top; OpenGL ES's first row
    // is the bottom.
    return texture != nullptr;
}

// ---- video sampling -----------------------------------------------------------

void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling();
    sampling->cvTextureCache = CreateCVTextureCache();
}

void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    if (sampling->cvImageBuffer != nullptr)
    {
        CVRelease(sampling->cvImageBuffer);
        sampling->cvImageBuffer = nullptr;
    }
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        CVRelease(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
    }
    if (sampling->cvTextureCache != nullptr)
    {
        CVRelease(sampling->cvTextureCache);
        sampling->cvTextureCache = nullptr;
    }
    if (sampling->glTex[0] != 0)
    {
        const GLuint names[2] = {GLuint(sampling->glTex[0]), GLuint(sampling->glTex[1])};
        glDeleteTextures(2, names);
        sampling->glTex[0] = sampling->glTex[1] = 0;
    }
}

NativeTextureHandle CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, CMSampleBuffer* buffer,
                                                 unsigned long* width, unsigned long* height)
{
    if (sampling->cvImageBuffer != nullptr)
        CVRelease(sampling->cvImageBuffer);
    CVPixelBuffer* image = CMSampleBufferGetImageBuffer(buffer);
    CVRetain(image);
    const unsigned long w = CVPixelBufferGetWidth(image), h = CVPixelBufferGetHeight(image);
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        // The release comes before the flush, so the flush recycles it.
        CVRelease(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    sampling->cvTextureCacheTexture =
        CreateTextureFromCVTextureCache(sampling->cvTextureCache, image, unsigned(w), unsigned(h));
    const NativeTextureHandle handle =
        sampling->cvTextureCacheTexture != nullptr ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;
    sampling->cvImageBuffer = image;
    const int api = VexelSelectedRenderingAPI();
    if (api == apiOpenGLES2 || api == apiOpenGLES3)
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(handle));
        CHECK_GLES_ERROR();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        CHECK_GLES_ERROR();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        CHECK_GLES_ERROR();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        CHECK_GLES_ERROR();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        CHECK_GLES_ERROR();
        glBindTexture(GL_TEXTURE_2D, 0);
        CHECK_GLES_ERROR();
    }
    return handle;
}

NativeTextureHandle CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling)
{
    return sampling->cvTextureCacheTexture != nullptr ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture)
                                                      : 0;
}

int LiveCVTextureCacheTextureCount() { return gLiveCacheTextures; }
