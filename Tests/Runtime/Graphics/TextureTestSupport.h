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
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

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
    void RegisterTestClasses() override { RegisterClass_Mesh(); }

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

// The object's stored form from the engine's binary writer.
template <class T>
std::vector<uint8_t> WriteStoredObject(T& source)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamedBinaryWrite<false> writer;
    writer.Init(kNoTransferInstructionFlags, BuildTargetSelection{});
    writer.GetCachedWriter().InitWrite(memory);
    source.VirtualRedirectTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(memory.GetFileLength());
    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int>(memory.GetFileLength()),
                                  BlockMemoryCacheWriter::kBlockSize);
    blocks.DirectRead(bytes.data(), 0, static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// Reads stored bytes into the object with the engine's binary reader.
template <class T>
void ReadStoredObject(const std::vector<uint8_t>& bytes, T& target)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CachedWriter writer;
    writer.InitWrite(memory);
    writer.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    writer.CompleteWriting();
    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int>(memory.GetFileLength()),
                                  BlockMemoryCacheWriter::kBlockSize);
    StreamedBinaryRead<false> reader;
    reader.GetCachedReader().InitRead(blocks, 0, memory.GetFileLength(), kMemTempAlloc.label);
    target.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}
