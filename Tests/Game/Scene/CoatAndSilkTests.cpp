// Horse coats and jockey silks as the race scene composes them, on
// textures made through the script classes on an OpenGL ES device and read
// back pixel by pixel: the layer images by coat code, mane style, gate and
// silk pattern, the tints of a table of silk colour codes, the cloths and
// overlay where the coat puts them, and the three texture operations at the
// edges (wrapping rows, overlays outside the base, sources of another size).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Game/ComHorseF.h"
#include "Game/GameEngine.h"
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Tests/Runtime/Camera/ScriptSceneTestSupport.h"

namespace
{
using VexelEngine::Color;
using VexelEngine::Texture2D;

// A readable texture of the given size filled by fill(x, y), rows from the
// bottom.
vx::Ref<Texture2D> Painted(int w, int h, const std::function<Color(int, int)>& fill,
                           VexelEngine::TextureFormat format = VexelEngine::TextureFormat_RGBA32)
{
    vx::Ref<Texture2D> texture = Texture2D::Create(w, h, format, false);
    vx::Ref<vx::Array<Color>> pixels = vx::New<vx::Array<Color>>(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            (*pixels)[y * w + x] = fill(x, y);
    texture->SetPixels(pixels);
    texture->Apply();
    return texture;
}

Color Solid(float r, float g, float b, float a = 1.0f) { return Color(r, g, b, a); }

// Every pixel of texture against expected(x, y), to within one step of
// eight bits; the first difference is reported.
void ExpectPixels(const vx::Ref<Texture2D>& texture, const std::function<Color(int, int)>& expected,
                  const std::string& what)
{
    ASSERT_TRUE(texture) << what;
    const int w = texture->get_width(), h = texture->get_height();
    vx::Ref<vx::Array<Color>> pixels = texture->GetPixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const Color got = (*pixels)[y * w + x];
            const Color want = expected(x, y);
            const float tolerance = 1.5f / 255.0f;
            if (std::fabs(got.r - want.r) > tolerance || std::fabs(got.g - want.g) > tolerance ||
                std::fabs(got.b - want.b) > tolerance)
            {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is (" << got.r << ", " << got.g << ", "
                              << got.b << "), expected (" << want.r << ", " << want.g << ", " << want.b << ")";
                return;
            }
        }
}

// White less the amounts a silk colour code subtracts.
Color Tint(int code)
{
    const Color c = ComHorseF::getJockeyColor(code);
    return Color(std::max(0.0f, 1.0f - c.r), std::max(0.0f, 1.0f - c.g), std::max(0.0f, 1.0f - c.b), 1.0f);
}

class CoatAndSilkTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        RunV::ClassInit();
        m_Saved = GetGameEngine();
        GetGameEngine().resourcesLoad = [this](const vx::String& name) -> vx::Ref<vx::ScriptObject> {
            const std::string key = name.ToUTF8();
            m_Loaded.push_back(key);
            auto found = m_Images.find(key);
            return found != m_Images.end() ? vx::Ref<vx::ScriptObject>(found->second) : nullptr;
        };
        GetGameEngine().randomValue = [this] {
            ++m_Draws;
            return m_Random;
        };
        const auto opaque = [](Color c) { return [c](int, int) { return c; }; };
        m_Images["Horse001"] = Painted(128, 128, opaque(Solid(0.9f, 0.9f, 0.9f)));
        m_Images["Horse005"] = Painted(128, 128, opaque(Solid(0.6f, 0.3f, 0.1f)));
        m_Images["Horse012"] = Painted(128, 128, opaque(Solid(0.2f, 0.2f, 0.2f)));
        // The saddle cloth covers the left half of its band, the number
        // cloth shows half-transparent white on the right.
        m_Images["Cloth_02"] = Painted(128, 64, [](int x, int) { return x < 64 ? Solid(0, 0, 1) : Solid(0, 0, 0, 0); });
        for (int g = 1; g <= 8; ++g)
            m_Images["Cloth_No" + std::to_string(g)] =
                Painted(128, 64, [](int x, int) { return x >= 100 ? Solid(1, 1, 1, 0.5f) : Solid(1, 0, 0, 0); });
        // Overlay n marks pixel (n, 0).
        for (int n = 1; n <= 9; ++n)
            m_Images["Object_00" + std::to_string(n)] =
                Painted(128, 128, [n](int x, int y) { return x == n && y == 0 ? Solid(1, 1, 1) : Solid(0, 0, 0, 0); });
        for (int s = 1; s <= 6; ++s)
            m_Images["HorseHair" + std::to_string(s)] = Painted(8, 8, opaque(Solid(0.1f * float(s), 0, 0)));
        m_Images["Horse_Shadow1"] = Painted(8, 8, opaque(Solid(0, 0, 0, 0.5f)));
        // Silks: a grey background, white grounds, and patterns: cap 2 has
        // a first layer (its left 8 columns) and a second (its bottom 8
        // rows); body 3 only a first (its bottom 8 rows).
        m_Images["Rd_Layer0"] = Painted(128, 128, opaque(Solid(0.5f, 0.5f, 0.5f)));
        m_Images["Cap0"] = Painted(64, 128, opaque(Solid(1, 1, 1)));
        m_Images["Body0"] = Painted(128, 64, opaque(Solid(1, 1, 1)));
        m_Images["Sleeve0"] = Painted(64, 64, opaque(Solid(1, 1, 1)));
        m_Images["Cap2-1"] = Painted(64, 128, [](int x, int) { return x < 8 ? Solid(1, 1, 1) : Solid(0, 0, 0, 0); });
        m_Images["Cap2-2"] = Painted(64, 128, [](int, int y) { return y < 8 ? Solid(1, 1, 1) : Solid(0, 0, 0, 0); });
        m_Images["Body3-1"] = Painted(128, 64, [](int, int y) { return y < 8 ? Solid(1, 1, 1) : Solid(0, 0, 0, 0); });
    }
    void TearDown() override
    {
        m_Images.clear();
        if (m_Started)
        {
            GetGameEngine() = m_Saved;
            RunV::ClassInit();
        }
        ScriptSceneTest::TearDown();
    }

    std::map<std::string, vx::Ref<Texture2D>> m_Images;
    std::vector<std::string> m_Loaded;
    GameEngine m_Saved;
    float m_Random = 0.5f;
    int m_Draws = 0;
};

TEST_P(CoatAndSilkTest, EachRunnersCoatIsItsCoatImageWithTheClothsAndItsOverlayWhereTheyBelong)
{
    const struct
    {
        int coatCode, hair;
        float random;
        const char *coat, *hairImage;
        Color base;
        int overlay;
    } rows[] = {
        {5, 3, 0.5f, "Horse005", "HorseHair3", Solid(0.6f, 0.3f, 0.1f), 5},
        {12, 6, 0.0f, "Horse012", "HorseHair6", Solid(0.2f, 0.2f, 0.2f), 1},
        {0, 0, 0.99999f, "Horse001", "HorseHair1", Solid(0.9f, 0.9f, 0.9f), 9},
        {13, 7, 0.3f, "Horse001", "HorseHair1", Solid(0.9f, 0.9f, 0.9f), 3},
    };
    for (const auto& row : rows)
    {
        MainF main;
        main.CreateRunnerTextures();
        (*RunV::gRacHORHR)[2] = row.coatCode;
        (*RunV::gRacHORHair)[2] = row.hair;
        m_Random = row.random;
        m_Loaded.clear();
        main.Prepare_HorseTexture(2);
        const std::vector<std::string> expected = {row.coat,
                                                   "Object_00" + std::to_string(row.overlay),
                                                   "Cloth_02",
                                                   "Cloth_No2",
                                                   row.hairImage,
                                                   "Horse_Shadow1"};
        EXPECT_EQ(expected, m_Loaded) << row.coatCode;
        EXPECT_EQ(m_Images[row.hairImage].Get(), main.TexHorseHair[2].Get());
        EXPECT_EQ(128, main.TexHorse[2]->get_width());
        const Color base = row.base;
        const int overlay = row.overlay;
        ExpectPixels(main.TexHorse[2],
                     [base, overlay](int x, int y) {
                         if (x == overlay && y == 0)
                             return Solid(1, 1, 1);
                         if (y >= 64 && x < 64)
                             return Solid(0, 0, 1);
                         if (y >= 64 && x >= 100)
                             return Solid(base.r * 0.5f + 0.5f, base.g * 0.5f + 0.5f, base.b * 0.5f + 0.5f);
                         return base;
                     },
                     std::string("coat ") + row.coat);
    }
    // Eight runners draw eight numbers, in gate order.
    MainF field;
    field.CreateRunnerTextures();
    m_Draws = 0;
    for (int32_t g = 1; g <= 8; ++g)
        field.Prepare_HorseTexture(g);
    EXPECT_EQ(8, m_Draws);
    // The shared coat image is never written to.
    ExpectPixels(m_Images["Horse001"], [](int, int) { return Solid(0.9f, 0.9f, 0.9f); }, "shared coat image");
}

TEST_P(CoatAndSilkTest, SilksTakeEachPartsTintAndPatternsOverTheBackgroundForATableOfCodes)
{
    const struct
    {
        int capStyle, cap0, cap1, cap2, bodyStyle, body0, body1, sleeveStyle, sleeve0;
    } rows[] = {
        {1, 1, 0, 0, 1, 5, 0, 1, 15},    // no patterns: white cap, red body, yellow sleeves
        {2, 13, 5, 15, 3, 8, 14, 9, 7},  // both cap layers, one body layer, no sleeve pattern
        {2, 16, 16, 2, 3, 1, 1, 1, 1},   // a pattern in its ground's colour
    };
    for (const auto& row : rows)
    {
        MainF main;
        main.CreateRunnerTextures();
        (*RunV::gRacUserCapStyle)[4] = row.capStyle;
        (*RunV::gRacUserCapColour0)[4] = row.cap0;
        (*RunV::gRacUserCapColour1)[4] = row.cap1;
        (*RunV::gRacUserCapColour2)[4] = row.cap2;
        (*RunV::gRacUserBodyStyle)[4] = row.bodyStyle;
        (*RunV::gRacUserBodyColour0)[4] = row.body0;
        (*RunV::gRacUserBodyColour1)[4] = row.body1;
        (*RunV::gRacUserSleeveStyle)[4] = row.sleeveStyle;
        (*RunV::gRacUserSleeveColour0)[4] = row.sleeve0;
        main.Prepare_JockeyTexture(4);
        const bool capPatterns = row.capStyle == 2, bodyPattern = row.bodyStyle == 3;
        const Color cap = Tint(row.cap0), cap1 = Tint(row.cap1), cap2 = Tint(row.cap2);
        const Color body = Tint(row.body0), body1 = Tint(row.body1), sleeve = Tint(row.sleeve0);
        ExpectPixels(main.TexJockey[4],
                     [&](int x, int y) {
                         // Body over the upper half, then sleeves from column
                         // 36 over the lower, the cap under both on the left.
                         if (y >= 64)
                             return bodyPattern && y < 72 ? body1 : body;
                         if (x >= 36 && x < 100)
                             return sleeve;
                         if (x < 64)
                         {
                             if (capPatterns && y < 8)
                                 return cap2;
                             if (capPatterns && x < 8)
                                 return cap1;
                             return cap;
                         }
                         return Solid(0.5f, 0.5f, 0.5f);
                     },
                     "silks " + std::to_string(row.cap0) + "/" + std::to_string(row.body0));
        // The working layers hold the last part's pieces; every requested
        // image name follows the part, style and layer.
        EXPECT_EQ(64, main.lTexCap0->get_width());
        EXPECT_EQ(128, main.lTexCap0->get_height());
    }
    // Pure red from white: amounts (0, 1, 1).
    vx::Ref<Texture2D> white = Painted(4, 4, [](int, int) { return Solid(1, 1, 1); });
    PubF::TexAddcolor(white, Color(0, 1, 1, 1));
    ExpectPixels(white, [](int, int) { return Solid(1, 0, 0); }, "red from white");

    // Released, the behaviour holds no texture; the second release is the
    // same as the first.
    MainF main;
    main.CreateRunnerTextures();
    main.Prepare_JockeyTexture(1);
    main.ReleaseTexture();
    main.ReleaseTexture();
    EXPECT_FALSE(main.TexJockey[1]);
    EXPECT_FALSE(main.lTexShirtBG);
    EXPECT_FALSE(main.lTexCap0);
}

TEST_P(CoatAndSilkTest, TheTextureOperationsKeepToTheBaseAndLeaveSharedImagesAlone)
{
    // Alpha 0.5 mixes colour and sets alpha 1; alpha 1 copies; alpha 0
    // leaves the base.
    vx::Ref<Texture2D> base = Painted(2, 1, [](int, int) { return Solid(1, 0, 0, 0.2f); });
    vx::Ref<Texture2D> over = Painted(2, 1, [](int x, int) { return x == 0 ? Solid(0, 0, 1, 0.5f) : Solid(0, 1, 0, 0); });
    PubF::CombineTex(base, over, 0, 0);
    vx::Ref<vx::Array<Color>> mixed = base->GetPixels();
    EXPECT_NEAR(0.5f, (*mixed)[0].r, 0.01f);
    EXPECT_NEAR(0.5f, (*mixed)[0].b, 0.01f);
    EXPECT_NEAR(1.0f, (*mixed)[0].a, 0.01f);
    EXPECT_NEAR(1.0f, (*mixed)[1].r, 0.01f);
    EXPECT_NEAR(0.2f, (*mixed)[1].a, 0.01f);

    // A 4 by 2 overlay at (0, 2) fills the upper half; at (1, 0) each
    // row's last pixel runs on into the next row.
    const auto black = [](int, int) { return Solid(0, 0, 0); };
    vx::Ref<Texture2D> band = Painted(4, 2, [](int, int) { return Solid(1, 1, 1); });
    vx::Ref<Texture2D> square = Painted(4, 4, black);
    PubF::CombineTex(square, band, 0, 2);
    ExpectPixels(square, [](int, int y) { return y >= 2 ? Solid(1, 1, 1) : Solid(0, 0, 0); }, "upper half");
    square = Painted(4, 4, black);
    PubF::CombineTex(square, band, 1, 0);
    ExpectPixels(square, [](int x, int y) { return (y == 0 && x > 0) || y == 1 || (y == 2 && x == 0) ? Solid(1, 1, 1) : Solid(0, 0, 0); },
                 "running on");
    // Outside the base's pixels: nothing changes (rather than writing past
    // its end).
    for (const auto& place : {std::pair<int, int>{0, 3}, {2, 2}, {-1, 0}, {0, -1}, {1 << 30, 1 << 30}})
    {
        square = Painted(4, 4, black);
        PubF::CombineTex(square, band, place.first, place.second);
        ExpectPixels(square, black, "outside");
    }
    // A larger overlay than the base, missing textures: unchanged.
    vx::Ref<Texture2D> big = Painted(8, 8, [](int, int) { return Solid(1, 1, 1); });
    square = Painted(4, 4, black);
    PubF::CombineTex(square, big, 0, 0);
    PubF::CombineTex(square, nullptr, 0, 0);
    PubF::CopyTex(square, nullptr);
    PubF::TexAddcolor(nullptr, Color(1, 1, 1, 1));
    ExpectPixels(square, black, "unchanged");

    // A source of another size is sampled; the source keeps its size and
    // its pixels.
    vx::Ref<Texture2D> quarters = Painted(2, 2, [](int x, int y) { return Solid(float(x), float(y), 0); });
    PubF::CopyTex(square, quarters);
    ExpectPixels(square, [](int x, int y) { return Solid(x >= 2 ? 1.0f : 0.0f, y >= 2 ? 1.0f : 0.0f, 0); }, "sampled");
    EXPECT_EQ(2, quarters->get_width());
    ExpectPixels(quarters, [](int x, int y) { return Solid(float(x), float(y), 0); }, "source kept");

    // Subtraction floors at 0, keeps alpha, knows no upper limit.
    vx::Ref<Texture2D> pixel = Painted(1, 1, [](int, int) { return Solid(0.3f, 0.8f, 0.5f, 0.7f); });
    PubF::TexAddcolor(pixel, Color(0.5f, 0.5f, 0.5f, 1));
    const Color c = (*pixel->GetPixels())[0];
    EXPECT_NEAR(0.0f, c.r, 0.01f);
    EXPECT_NEAR(0.3f, c.g, 0.01f);
    EXPECT_NEAR(0.0f, c.b, 0.01f);
    EXPECT_NEAR(0.7f, c.a, 0.01f);
    ASSERT_TRUE(CheckNoGLErrors());
}

INSTANTIATE_TEST_SUITE_P(Versions, CoatAndSilkTest, ::testing::Values(3));
}  // namespace
