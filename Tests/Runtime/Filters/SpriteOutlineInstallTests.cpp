// Sprite outline generation through the installed outline generator: a
// sprite over a texture with one solid square gets that square's outline,
// in sprite units around its pivot.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/SpriteOutlineGeneratorInstall.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/SpriteOutline.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"

namespace
{
class InstalledOutlineTest : public TextureObjectTest
{
protected:
    void SetUp() override
    {
        TextureObjectTest::SetUp();
        InstallSpriteOutlineGenerator();
    }
    void TearDown() override
    {
        SetSpriteOutlineGeneratorFactory(nullptr);
        TextureObjectTest::TearDown();
    }
};

TEST_F(InstalledOutlineTest, SolidSquareOfASpriteGivesItsOutline)
{
    // 32 x 32 pixels, solid from (8, 8) to (24, 24).
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            bytes.insert(bytes.end(), {255, 255, 255, uint8_t(x >= 8 && x < 24 && y >= 8 && y < 24 ? 255 : 0)});
    Texture2D* texture = NewTexture(32, 32, kTexFormatRGBA32, false, bytes);
    Sprite* sprite = objects.New<Sprite>();
    sprite->SetRect(Rectf(0, 0, 32, 32));
    sprite->GetRenderDataForPlayMode().texture = texture;
    std::vector<std::vector<Vector2f>> paths;
    GenerateSpriteOutline(*sprite, 1.0f, 0, true, paths, 0);
    ASSERT_EQ(1u, paths.size());
    ASSERT_GE(paths[0].size(), 4u);
    // Pushed out by the extrusion (1 pixel) and the bias (1 pixel): within
    // pixels 6 to 26, about the pivot at the centre, at 100 pixels a unit.
    for (const Vector2f& p : paths[0])
    {
        EXPECT_GE(p.x, -0.1f - 1e-4f);
        EXPECT_LE(p.x, 0.1f + 1e-4f);
        EXPECT_GE(p.y, -0.1f - 1e-4f);
        EXPECT_LE(p.y, 0.1f + 1e-4f);
    }
    float minX = 1, maxX = -1;
    for (const Vector2f& p : paths[0])
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_GT(maxX - minX, 0.15f);
}
} // namespace
