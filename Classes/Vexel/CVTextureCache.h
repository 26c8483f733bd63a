// The texture cache and video sampling: 32-bit BGRA pixel buffers turned
// into textures of the selected rendering interface, and the small record
// with which the camera capture and the video player turn the sample
// buffers of their video source into the native texture of the newest
// frame.
//
// On this host a pixel buffer is memory of the process and a cache texture
// is an OpenGL ES texture made from it in the main display's share group:
// making one uploads the buffer's pixels (the platform's cache wraps the
// buffer's memory instead; here the driver has no way to). A cache keeps
// the names of textures given back and reuses them, after the next flush,
// for frames of the same size. Its textures hold the buffer's rows top
// first, so they are vertically flipped for OpenGL ES. The Metal interface
// is never selected on this host (the player carries no Metal device): a
// cache cannot be made under it.
//
// Pixel buffers, caches, cache textures and sample buffers are reference
// counted: "made" hands the caller one reference, given back with
// CVRelease. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

typedef uintptr_t NativeTextureHandle;

struct CVPixelBuffer;
struct CVTextureCache;
struct CVTextureCacheTexture;
struct CMSampleBuffer;

// References of any of the four kinds (null is ignored).
void CVRetain(void* object);
void CVRelease(void* object);

// ---- pixel buffers ----
// A BGRA buffer of the size, its pixels unset; null when a side is 0 or
// larger than the largest texture side.
CVPixelBuffer* CVPixelBufferCreate(unsigned width, unsigned height);
// A buffer over the pixels (width × height × 4 bytes, rows top first),
// which it takes without copying; null when the sizes do not match.
CVPixelBuffer* CVPixelBufferCreateWithPixels(unsigned width, unsigned height, std::vector<uint8_t>&& pixels);
size_t CVPixelBufferGetWidth(const CVPixelBuffer* buffer);
size_t CVPixelBufferGetHeight(const CVPixelBuffer* buffer);
size_t CVPixelBufferGetBytesPerRow(const CVPixelBuffer* buffer);
// The pixels, valid between a lock and its unlock. Locking a buffer that
// a cache texture renders into reads the texture's pixels back first.
uint8_t* CVPixelBufferGetBaseAddress(CVPixelBuffer* buffer);
void CVPixelBufferLockBaseAddress(CVPixelBuffer* buffer, bool readOnly);
void CVPixelBufferUnlockBaseAddress(CVPixelBuffer* buffer, bool readOnly);
// The buffer's pixels back (tests, the benchmark).
std::vector<uint8_t>& CVPixelBufferPixels(CVPixelBuffer* buffer);

// ---- sample buffers: one frame of a video source ----
CMSampleBuffer* CMSampleBufferCreateForImageBuffer(CVPixelBuffer* image, double presentationTime);
CVPixelBuffer* CMSampleBufferGetImageBuffer(const CMSampleBuffer* sample);
double CMSampleBufferGetPresentationTimeStamp(const CMSampleBuffer* sample);

// ---- the texture-cache functions ----
bool CanUseCVTextureCache();
// Made; bound to the main display's context. Null (after the message
// "Error at CVOpenGLESTextureCacheCreate: %d") when it cannot be made.
CVTextureCache* CreateCVTextureCache();
void FlushCVTextureCache(CVTextureCache* cache);
// Made; null when the cache or the buffer is null, or (after the message
// "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d") when the
// texture cannot be made.
CVTextureCacheTexture* CreateTextureFromCVTextureCache(CVTextureCache* cache, CVPixelBuffer* buffer, unsigned width,
                                                       unsigned height);
unsigned GetGLTextureFromCVTextureCache(const CVTextureCacheTexture* texture);
void* GetMetalTextureFromCVTextureCache(const CVTextureCacheTexture* texture);
NativeTextureHandle GetTextureFromCVTextureCache(const CVTextureCacheTexture* texture);
// Made: a BGRA buffer a cache can make a render target of.
CVPixelBuffer* CreatePixelBufferForCVTextureCache(unsigned width, unsigned height);
// Made, both: a render target over a new pixel buffer, handed out in
// pixelBuffer also when the texture cannot be made.
CVTextureCacheTexture* CreateReadableRTFromCVTextureCache(CVTextureCache* cache, unsigned width, unsigned height,
                                                          CVPixelBuffer** pixelBuffer);
bool IsCVTextureFlipped(const CVTextureCacheTexture* texture);

// ---- video sampling ----
struct CMVideoSampling
{
    CVTextureCache* cvTextureCache = nullptr;
    CVTextureCacheTexture* cvTextureCacheTexture = nullptr;
    CVPixelBuffer* cvImageBuffer = nullptr;
    int glTex[2] = {0, 0};
};

void CMVideoSampling_Initialize(CMVideoSampling* sampling);
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
NativeTextureHandle CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, CMSampleBuffer* buffer,
                                                 unsigned long* width, unsigned long* height);
NativeTextureHandle CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling);

// The cache textures alive now (tests: none may be left behind).
int LiveCVTextureCacheTextureCount();
