// What textures send the device, on a device that records it: the
// process-wide reloads (master texture limit, anisotropy mode), the
// representations built for sizes the device refuses, the mip levels a
// texture answers for, and the upload flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"
#include "Tests/Runtime/Graphics/UploadRecordingDevice.h"
#include "Tests/Support/LogCapture.h"

namespace
{
std::vector<std::pair<bool, bool>> gProceduralReloads;

void RecordProceduralReload(bool unload, bool load)
{
    gProceduralReloads.emplace_back(unload, load);
}

class TextureUploadTest : public TextureObjectTest
{
protected:
    void SetUp() override
    {
        TextureObjectTest::SetUp();
        m_SavedCaps = gGraphicsCaps;
        gProceduralReloads.clear();
        Texture::SetProceduralReloadHook(RecordProceduralReload);
    }
    void TearDown() override
    {
        Texture::SetProceduralReloadHook(nullptr);
        gGraphicsCaps = m_SavedCaps;
        TextureObjectTest::TearDown();
    }

    std::vector<UploadRecordingDevice::Upload> UploadsOf(TextureID texture) const
    {
        std::vector<UploadRecordingDevice::Upload> result;
        for (const auto& upload : device.uploads)
            if (upload.texture == texture)
                result.push_back(upload);
        return result;
    }

    UploadRecordingDevice device;

private:
    GraphicsCaps m_SavedCaps;
};

TEST_F(TextureUploadTest, MasterTextureLimitReloadsTexturesOnlyWhenItChanges)
{
    Texture2D* texture = NewTexture(4, 4, kTexFormatRGBA32, true);
    texture->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(device.uploads.size(), 1u);
    device.uploads.clear();

    // The limit it has already: nothing is unloaded, uploaded or told.
    Texture::SetMasterTextureLimit(0, true);
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_TRUE(device.deleted.empty());
    EXPECT_TRUE(gProceduralReloads.empty());

    // A new limit unloads and uploads each texture, then the procedural
    // materials reload theirs.
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_EQ(device.deleted, std::vector<TextureID>{texture->GetTextureID()});
    const auto uploads = UploadsOf(texture->GetTextureID());
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].skippedLevels, 1);
    EXPECT_EQ(uploads[0].flags & 1u, 1u);
    EXPECT_EQ(gProceduralReloads, (std::vector<std::pair<bool, bool>>{{true, true}}));

    // Without reloading the limit is only stored.
    device.uploads.clear();
    Texture::SetMasterTextureLimit(2, false);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 2);
    EXPECT_TRUE(device.uploads.empty());
}

TEST_F(TextureUploadTest, AnisotropyModeReappliesEveryTexturesSettings)
{
    Texture2D* bilinear = NewTexture(4, 4, kTexFormatRGBA32);
    bilinear->GetSettings().m_Aniso = 4;
    Texture2D* point = NewTexture(4, 4, kTexFormatRGBA32);
    point->GetSettings().m_Aniso = 8;
    point->GetSettings().m_FilterMode = kTexFilterNearest;
    const auto anisoSentTo = [&](TextureID texture) {
        int aniso = -1;
        for (const auto& sent : device.params)
            if (sent.texture == texture)
                aniso = sent.aniso;
        return aniso;
    };
    Texture::SetAnisoLimit(2);
    EXPECT_EQ(anisoSentTo(bilinear->GetTextureID()), 9);
    EXPECT_EQ(anisoSentTo(point->GetTextureID()), 1);
    // The same mode again sends nothing.
    device.params.clear();
    Texture::SetAnisoLimit(2);
    EXPECT_TRUE(device.params.empty());
    Texture::SetAnisoLimit(0);
    EXPECT_EQ(anisoSentTo(bilinear->GetTextureID()), 1);
    Texture::SetAnisoLimit(1);
    EXPECT_EQ(anisoSentTo(bilinear->GetTextureID()), 4);
}
} // namespace
