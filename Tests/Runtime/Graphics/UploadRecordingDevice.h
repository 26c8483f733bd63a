// A device for the texture tests that draws nothing and records what the
// texture classes send it: each 2D upload with its sizes, format, level
// counts, flags and a copy of its bytes, each deletion and each change of
// sampler settings. It installs itself as the current device for its
// lifetime.
#pragma once

#include <cstdint>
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

    std::vector<Upload> uploads;
    std::vector<TextureID> deleted;
    std::vector<Params> params;
};
