// The colour or depth surface of a render texture or of the back buffer,
// shared by both OpenGL ES devices, and the handles through which the
// engine holds surfaces, fixed-function combiner objects and compute
// objects.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum SurfaceCreateFlags
{
    kSurfaceCreateMipmap = 2,
    kSurfaceCreateSRGB = 4,
    kSurfaceCreateShadowmap = 8,
    kSurfaceCreateNeverUsed = 0x40,  // requested but never read or written: no storage
    kSurfaceCreateAutoGenMips = 128,
};

struct RenderSurfaceBase
{
    TextureID textureID = 0;  // 0 for a surface backed only by a render buffer
    int width = 0;
    int height = 0;
    int samples = 1;
    uint32_t flags = 0;
    uint8_t unused[2] = {};
    bool colorSurface = false;
    bool backBuffer = false;  // belongs to the back buffer or the shell; never destroyed by the device
    bool shouldDiscard = false;
    bool shouldClear = false;
};

struct RenderSurfaceHandle
{
    RenderSurfaceBase* object = nullptr;

    RenderSurfaceHandle() = default;
    explicit RenderSurfaceHandle(RenderSurfaceBase* surface) : object(surface) {}
    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
    bool operator==(const RenderSurfaceHandle& other) const { return object == other.object; }
    bool operator!=(const RenderSurfaceHandle& other) const { return object != other.object; }
};

struct TextureCombinersHandle
{
    void* object = nullptr;

    TextureCombinersHandle() = default;
    explicit TextureCombinersHandle(void* combiners) : object(combiners) {}
    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
};

// A device object the engine holds but never looks into; null is none.
template<class Tag> struct GfxObjectHandle
{
    void* object = nullptr;

    GfxObjectHandle() = default;
    explicit GfxObjectHandle(void* handle) : object(handle) {}
    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
};
using ComputeProgramHandle = GfxObjectHandle<struct ComputeProgramTag>;
using ConstantBufferHandle = GfxObjectHandle<struct ConstantBufferTag>;
