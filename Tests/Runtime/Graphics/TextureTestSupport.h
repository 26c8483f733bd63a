// What the texture tests share: the object model brought up around them
// (the texture classes are among the engine's registered classes), the
// process-wide texture state put back after each test, and helpers that
// make textures in code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SettingsServices.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/StoredObjectStreams.h"

// The object model of ObjectModelTest, usable inside another fixture.
class ObjectModelHarness : public ObjectModelTest
{
public:
    void Up()
    {
        SetUp();
        Texture2D::InitializeClass();
        RenderTexture::InitializeClass();
    }
    void Down()
    {
        builtintex::ReleaseBuiltinTextures();
        RenderTexture::CleanupClass();
        Texture2D::CleanupClass();
        TearDown();
        Texture::ResetStaticState();
    }
    void TestBody() override {}

    template <class T>
    T* New()
    {
        return CreateObjectFromCode<T>();
    }
};

// The player rendering in linear colour space while it lives: player
// settings asking for it and settings services that report sRGB support.
class ScopedLinearColorSpace : public SettingsServicesHook
{
public:
    explicit ScopedLinearColorSpace(ObjectModelHarness& objects)
    {
        m_Settings = objects.New<PlayerSettings>();
        m_Settings->m_ActiveColorSpace = 1;
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_Settings);
        m_Previous = GetSettingsServicesHook();
        SetSettingsServicesHook(this);
    }
    ~ScopedLinearColorSpace() override
    {
        SetSettingsServicesHook(m_Previous);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    }

    bool IsGfxDevice() override { return false; }
    bool HasSRGBReadWrite() override { return true; }
    void SetAnisoLimit(int) override {}
    void SetMasterTextureLimit(int, bool) override {}
    bool HasLODGroupManager() override { return false; }
    void SetLODBias(float) override {}
    void SetMaximumLODLevel(int) override {}
    bool HasScreenManager() override { return false; }
    ScreenResolutionRequest GetRequestedResolution() override { return {}; }
    ScreenResolutionRequest GetCurrentResolution() override { return {}; }
    void RequestResolution(int, int, bool, int) override {}

private:
    PlayerSettings* m_Settings = nullptr;
    SettingsServicesHook* m_Previous = nullptr;
};

// A test of texture objects without a graphics device.
class TextureObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { objects.Up(); }
    void TearDown() override { objects.Down(); }

    // A texture of the size and format, its bytes set to bytes when given.
    Texture2D* NewTexture(int width, int height, TextureFormat format, bool mipmap = false,
                          const std::vector<uint8_t>& bytes = {})
    {
        Texture2D* texture = objects.New<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(width, height, format, mipmap ? Texture2D::kMipmapMask : 0, 1));
        if (!bytes.empty())
        {
            EXPECT_LE(bytes.size(), static_cast<size_t>(texture->GetCompleteImageSize()));
            std::copy(bytes.begin(), bytes.end(), texture->GetRawImageData());
        }
        return texture;
    }

    ObjectModelHarness objects;
};

