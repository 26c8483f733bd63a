// A device for the texture tests that draws nothing and records what the
// texture classes send it: each 2D upload with its sizes, format, level
// counts, flags and a copy of its bytes, each deletion and each change of
// sampler settings; and render surfaces that exist only as records, the
// targets set and the grabs asked for. It installs itself as the current
// device for its lifetime.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"

class UploadRecordingDevice : public RecordingGfxDevice
{
public:
    struct Upload
    {
        TextureID texture;
        int dataSize;
        int width, height;
        TextureFormat format;
        int mipCount;
        uint32_t flags;
        int skippedLevels;
        TextureUsageMode usage;
        TextureColorSpace colorSpace;
        std::vector<uint8_t> bytes;
    };
    struct Params
    {
        TextureID texture;
        TextureFilterMode filter;
        TextureWrapMode wrap;
        int aniso;
        bool hasMipMap;
    };

    void UploadTexture2D(TextureID texture, TextureDimension, uint8_t* data, int dataSize, int width, int height,
                         TextureFormat format, int mipCount, uint32_t flags, int skippedLevels, TextureUsageMode usage,
                         TextureColorSpace colorSpace) override
    {
        Upload upload{texture, dataSize, width, height, format, mipCount, flags, skippedLevels, usage, colorSpace, {}};
        if (data != nullptr && dataSize > 0)
            upload.bytes.assign(data, data + dataSize);
        uploads.push_back(upload);
    }
    void DeleteTexture(TextureID texture) override { deleted.push_back(texture); }
    void SetTextureParams(TextureID texture, TextureDimension, TextureFilterMode filter, TextureWrapMode wrap,
                          int aniso, bool hasMipMap, TextureColorSpace) override
    {
        params.push_back({texture, filter, wrap, aniso, hasMipMap});
    }

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int,
                                                 TextureDimension, RenderTextureFormat, uint32_t flags) override
    {
        return MakeSurface(texture, width, height, samples, flags, true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension, DepthBufferFormat, uint32_t flags) override
    {
        return MakeSurface(texture, width, height, samples, flags, false);
    }
    void DestroyRenderSurface(RenderSurfaceHandle& handle) override { handle.Reset(); }
    void SetRenderTargets(int, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int, CubemapFace,
                          uint32_t) override
    {
        activeColor = colors[0];
        activeDepth = depth;
    }
    RenderSurfaceHandle GetActiveRenderColorSurface(int) override { return activeColor; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return activeDepth; }
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                               int height) override
    {
        grabs.push_back({color.object, x, y, width, height});
    }
    // The back buffer's surfaces, which targets fall back to.
    void SetUpBackBuffer(int width, int height)
    {
        m_BackColor.width = m_BackDepth.width = width;
        m_BackColor.height = m_BackDepth.height = height;
        m_BackColor.backBuffer = m_BackDepth.backBuffer = true;
        m_BackColor.colorSurface = true;
        m_BackBufferColorSurface = &m_BackColor;
        m_BackBufferDepthSurface = &m_BackDepth;
    }

    struct Grab
    {
        RenderSurfaceBase* target;
        int x, y, width, height;
    };

    std::vector<Upload> uploads;
    std::vector<TextureID> deleted;
    std::vector<Params> params;
    std::vector<Grab> grabs;
    RenderSurfaceHandle activeColor, activeDepth;

private:
    RenderSurfaceHandle MakeSurface(TextureID texture, int width, int height, int samples, uint32_t flags, bool color)
    {
        auto surface = std::make_unique<RenderSurfaceBase>();
        surface->textureID = texture;
        surface->width = width;
        surface->height = height;
        surface->samples = samples;
        surface->flags = flags;
        surface->colorSurface = color;
        m_Surfaces.push_back(std::move(surface));
        return RenderSurfaceHandle(m_Surfaces.back().get());
    }

    std::vector<std::unique_ptr<RenderSurfaceBase>> m_Surfaces;
    RenderSurfaceBase m_BackColor, m_BackDepth;
};
