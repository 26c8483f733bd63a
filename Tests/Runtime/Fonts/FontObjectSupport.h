// Fixture for the font asset tests: the object model with the font class
// registered, the FreeType library up, and a graphics device that keeps
// every sub-rectangle uploaded to a texture.
#pragma once

#include <map>

#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Fonts/FontTestSupport.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"

class AtlasRecordingDevice : public RecordingGfxDevice
{
public:
    struct Upload
    {
        TextureID texture;
        int x, y, width, height;
        std::vector<uint8_t> bytes;
    };
    void UploadTextureSubData2D(TextureID texture, uint8_t* data, int dataSize, int, int x, int y, int width,
                                int height, TextureFormat, TextureColorSpace) override
    {
        uploads.push_back({texture, x, y, width, height, std::vector<uint8_t>(data, data + dataSize)});
    }
    std::vector<Upload> uploads;
};

// The font class comes with the engine's classes.
typedef ObjectModelHarness FontObjectHarness;

class FontObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.maxTextureSize = 8192;
        m_SavedDirs = GetFontDirs();
        objects.Up();
        Font::InitializeClass();
        Font::s_FrameCount = 1;
    }
    void TearDown() override
    {
        // Cached text meshes are engine objects: gone before the object model.
        TextMeshGenerator2::Flush();
        objects.Down();
        Font::CleanupClass();
        SetFontDirs(m_SavedDirs);
        gGraphicsCaps = m_SavedCaps;
        Font::s_FrameCount = 0;
    }

    // A dynamic font over the bytes of a font file, awoken with an atlas.
    Font* NewDynamicFont(const char* path, int fontSize)
    {
        Font* font = objects.New<Font>();
        font->m_ConvertCase = Font::kDynamicFont;
        font->m_FontSize = fontSize;
        font->m_FontData = ReadFileBytes(path);
        font->m_FontNames = {"Arial"};
        font->m_Texture = objects.New<Texture2D>();
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        return font;
    }

    AtlasRecordingDevice device;
    FontObjectHarness objects;

private:
    GraphicsCaps m_SavedCaps;
    std::vector<std::string> m_SavedDirs;
};
