// A camera test on a real OpenGL ES device, inside a frame: the object
// model with the camera classes, render textures and their temporary pool
// (sized like the back buffer), the shader library with the error shader
// and the data folder's shaders registered by name, and helpers to make
// materials from shader text and to fill and read render textures.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

class RenderLoopObjectModel : public CameraObjectModel
{
public:
    using CameraObjectModel::persistentManager;
    using CameraObjectModel::MakeNode;
};

class RenderLoopDeviceTest : public InFrame<GLESDeviceTest>
{
protected:
    void SetUp() override
    {
        InFrame<GLESDeviceTest>::SetUp();
        if (HasFatalFailure())
            return;
        m_Objects.Start();
        Texture2D::InitializeClass();
        RenderTexture::InitializeClass();
        builtintex::GenerateBuiltinTextures();
        RenderBufferManager::SetCurrentCameraRectProvider(&BackBufferRect);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kBackBufferSize, kBackBufferSize));
        m_Library = std::make_unique<ShaderLibraryScope>();
        m_Library->InstallErrorShader(m_Objects.persistentManager,
                                      FindDataFolderShader("Internal-ErrorShader.shader")->text);
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
        {
            RenderTexture::SetActive(nullptr);
            ImageFilters::CleanupClass();
            m_Library.reset();
            builtintex::ReleaseBuiltinTextures();
            RenderBufferManager::SetCurrentCameraRectProvider(nullptr);
            RenderTexture::CleanupClass();
            Texture2D::CleanupClass();
            m_Objects.Stop();
            Texture::ResetStaticState();
        }
        InFrame<GLESDeviceTest>::TearDown();
    }

    static bool BackBufferRect(int rect[4])
    {
        rect[0] = rect[1] = 0;
        rect[2] = rect[3] = kBackBufferSize;
        return true;
    }

    // Registers the data folder's shader of that file under its name.
    Shader* RegisterDataShader(const char* path) { return m_Library->RegisterShader(FindDataFolderShader(path)->text); }
    Shader* RegisterShader(const std::string& text) { return m_Library->RegisterShader(text); }
    Vexel::Material* MaterialFor(const std::string& text)
    {
        return Vexel::Material::CreateMaterial(m_Library->RegisterShader(text), 0);
    }

    RenderTexture* NewRenderTexture(int width, int height, DepthBufferFormat depth = kDepthFormat24)
    {
        RenderTexture* texture = m_Objects.Make<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDepthFormat(depth);
        texture->GetSettings().m_FilterMode = kTexFilterNearest;
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        return texture;
    }
    // Makes the texture (or the back buffer) the target and clears it.
    void Fill(RenderTexture* texture, float r, float g, float b, float a = 1.0f)
    {
        RenderTexture::SetActive(texture);
        const float color[4] = {r, g, b, a};
        Device().Clear(kGfxClearAll, color, 1.0f, 0);
    }
    // A pixel of the texture (or the back buffer), read through the device.
    PixelRGBA ReadTarget(RenderTexture* texture, int x, int y)
    {
        RenderTexture::SetActive(texture);
        uint8_t rgba[4] = {};
        EXPECT_TRUE(Device().CaptureScreenshot(x, y, 1, 1, rgba));
        return Pixel(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

    RenderLoopObjectModel m_Objects;
    std::unique_ptr<ShaderLibraryScope> m_Library;
    bool m_Started = false;
};
