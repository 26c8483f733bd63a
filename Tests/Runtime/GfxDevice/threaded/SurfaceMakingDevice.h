// Test doubles shared by the threaded device's tests: a recording device
// that makes surfaces of its own and has a back buffer, and a client over
// such a device.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// Base is a recording device. The surfaces made hold only their size; none
// is made while refuseSurfaces is set.
template <class Base>
class SurfaceMakingDevice : public Base
{
public:
    SurfaceMakingDevice()
    {
        this->SetBackBufferColorSurface(&backColor);
        this->SetBackBufferDepthSurface(&backDepth);
    }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int width, int height, int, int, TextureDimension,
                                                 RenderTextureFormat, uint32_t) override
    {
        return Make(width, height);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int width, int height, int, TextureDimension,
                                                 DepthBufferFormat, uint32_t) override
    {
        return Make(width, height);
    }
    RenderSurfaceHandle Make(int width, int height)
    {
        if (refuseSurfaces)
            return RenderSurfaceHandle();
        surfaces.push_back(std::make_unique<RenderSurfaceBase>());
        surfaces.back()->width = width;
        surfaces.back()->height = height;
        return RenderSurfaceHandle(surfaces.back().get());
    }

    RenderSurfaceBase backColor, backDepth;
    std::vector<std::unique_ptr<RenderSurfaceBase>> surfaces;
    bool refuseSurfaces = false;
};

// A client over Device: threaded (its worker on a thread of its own), or
// direct.
template <class Device>
struct ClientOverDevice
{
    explicit ClientOverDevice(bool threaded = true) : client(threaded, 1u << 16)
    {
        EXPECT_EQ(client.StartWorker(&device, threaded), &device);
        client.SetRealGfxDevice(&device);
    }
    ~ClientOverDevice() { client.FinishRendering(); }
    Device device;
    GfxDeviceClient client;
};
