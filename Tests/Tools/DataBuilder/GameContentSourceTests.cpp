// The generators of the game's content: the painter's words and shapes,
// the pictures' table, the models' skins and sub-meshes, the preview
// pictures, and that two builds of the data folder are the same bytes.
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "Platform/AudioKit/AudioKitDecode.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Support/ScopedTempFolder.h"
#include "Tools/DataBuilder/Canvas.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/GameClips.h"
#include "Tools/DataBuilder/GameModels.h"
#include "Tools/DataBuilder/GameScenes.h"
#include "Tools/DataBuilder/GameSounds.h"
#include "Tools/DataBuilder/GameTextures.h"
#include "Tools/DataBuilder/Preview.h"
#include "Tests/Support/ReadWholeFile.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Tools_DataBuilder_GameContentSourceTests
{
namespace
{
// The grass tuft seen from afar: the device's smaller mip levels average
// each 2 x 2 texels, and the alpha test keeps those at least 0.375 opaque;
// what it keeps must stay the blades' colour, not turn to the clear
// ground's.
TEST(ValleyGrassPictureTest, TheBladesKeepTheirColourInTheSmallerMipLevels)
{
    const Art::Canvas picture = ValleyGrassBladesPicture();
    int width = picture.Width(), height = picture.Height();
    std::vector<Art::Color> level;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            level.push_back(picture.At(x, y));
    auto keptBrightness = [&]() {
        double sum = 0;
        int kept = 0;
        for (const Art::Color& c : level)
            if (c.a >= 0.375f)
                sum += c.r + c.g + c.b, ++kept;
        return kept > 0 ? sum / kept : 0.0;
    };
    const double full = keptBrightness();
    ASSERT_GT(full, 0.5);
    for (int mip = 1; mip <= 3; ++mip)
    {
        std::vector<Art::Color> next;
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x)
            {
                Art::Color c;
                for (int k = 0; k < 4; ++k)
                {
                    const Art::Color& s = level[size_t(2 * y + k / 2) * size_t(width) + size_t(2 * x + k % 2)];
                    c.r += s.r / 4, c.g += s.g / 4, c.b += s.b / 4, c.a += s.a / 4;
                }
                next.push_back(c);
            }
        level = std::move(next);
        width /= 2;
        height /= 2;
        EXPECT_GT(keptBrightness(), 0.9 * full) << "mip " << mip;
    }
}

using namespace Art;

struct Box
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

Box Covered(const Mask& mask, float threshold = 0.5f)
{
    Box box;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.At(x, y) >= threshold)
            {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

std::vector<char> ReadAll(const std::filesystem::path& path)
{
    return ReadWholeFile<std::vector<char>>(path);
}

TEST(PainterTest, WordsAreDrawnCentredInTheirBoxAndShrunkToFit)
{
    ASSERT_EQ("", TextFacesError());
    TextStyle style;
    style.pixelSize = 40;
    const Box go = Covered(Text(200, 100, "GO", 0, 0, 200, 100, style));
    ASSERT_FALSE(go.Empty());
    // Centred within a few pixels both ways.
    EXPECT_NEAR((go.left + go.right) / 2.0, 100.0, 3.0);
    EXPECT_NEAR((go.top + go.bottom) / 2.0, 50.0, 4.0);
    EXPECT_GT(go.right - go.left, 40);
    // A word wider than its box is made smaller, never cut.
    const Box record = Covered(Text(300, 60, "NEW RECORD", 100, 10, 100, 40, style));
    ASSERT_FALSE(record.Empty());
    EXPECT_GE(record.left, 100);
    EXPECT_LE(record.right, 200);
    // Nothing to say draws nothing; CJK words come from the CJK face.
    EXPECT_TRUE(Covered(Text(50, 50, "", 0, 0, 50, 50, style)).Empty());
    EXPECT_FALSE(Covered(Text(100, 60, "\xE9\xA6\xAC", 0, 0, 100, 60, style)).Empty());
}

TEST(PainterTest, ShapesCoverTheirInsideWithSmoothEdges)
{
    const Mask disc = Circle(21, 21, 10.5f, 10.5f, 8);
    EXPECT_FLOAT_EQ(1.0f, disc.At(10, 10));
    EXPECT_FLOAT_EQ(0.0f, disc.At(0, 0));
    // The edge pixel is partly covered.
    const float edge = disc.At(10, 2);
    EXPECT_GT(edge, 0.0f);
    EXPECT_LT(edge, 1.0f);
    // An arrow pointing right is heavier on its head side.
    const Mask arrow = Polygon(40, 20, ArrowCorners(0, 0, 40, 20, 1, 0));
    float left = 0, right = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            left += arrow.At(x, y);
            right += arrow.At(x + 20, y);
        }
    EXPECT_GT(right, left);
}

TEST(GamePictureTableTest, NamesAreUniqueAndPaintedAtTheirSize)
{
    const std::vector<GameTexture>& table = GameTextures();
    std::set<std::string> lowered;
    for (const GameTexture& entry : table)
    {
        std::string name = entry.name;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // The resource table looks names up lower-cased.
        EXPECT_TRUE(lowered.insert(name).second) << entry.name;
        EXPECT_GT(entry.width, 0) << entry.name;
        EXPECT_GT(entry.height, 0) << entry.name;
    }
    EXPECT_GT(table.size(), 350u);
    // Painting follows the declared size; a few of each family.
    for (const char* name : {"Horse005", "Cloth_No8", "Cap0", "RA_btn_fast", "MM_OnFireC08", "flag_24", "MB_Girl3",
                             "UD_history_total_cut3", "WH_page4_bg_cut_2"})
    {
        const GameTexture* entry = FindGameTexture(name);
        ASSERT_NE(nullptr, entry) << name;
        const Canvas canvas = entry->paint();
        EXPECT_EQ(entry->width, canvas.Width()) << name;
        EXPECT_EQ(entry->height, canvas.Height()) << name;
    }
}

TEST(GamePictureTableTest, PicturesAreNotFlatColour)
{
    // Buttons, boards and icons carry shading, rims and words: many
    // distinct colours, and transparent pixels where a shape has corners.
    for (const char* name : {"MB_Next_box", "HL_board", "HI_icon_love", "CD_go", "SP_SP_bar", "Horse001"})
    {
        const GameTexture* entry = FindGameTexture(name);
        ASSERT_NE(nullptr, entry) << name;
        const std::vector<uint8_t> bytes = entry->paint().Bytes();
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            colours.insert(uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 | bytes[i + 3]);
        EXPECT_GT(colours.size(), 40u) << name;
    }
    const std::vector<uint8_t> corner = FindGameTexture("MB_Next_box")->paint().Bytes();
    EXPECT_EQ(0, corner[3]) << "the button's corner is rounded off";
}

// The region picker's flags look like their countries: the colour at a few
// places of the cloth (fractions of its width and height), as each flag has
// it, give or take the waving cloth's shade.
TEST(GamePictureTableTest, EachFlagHasItsCountrysColoursWhereTheFlagHasThem)
{
    enum Hue
    {
        kRedHue,
        kWhiteHue,
        kBlueHue,
        kGreenHue,
        kYellowHue,
    };
    struct Place
    {
        float x, y;
        Hue hue;
    };
    const auto hueOf = [](const Color& c) {
        if (c.r > 0.8f && c.g > 0.8f && c.b > 0.8f)
            return kWhiteHue;
        if (c.r > 0.6f && c.g > 0.55f && c.b < 0.35f)
            return kYellowHue;
        if (c.r > 0.5f && c.g < 0.3f && c.b < 0.3f)
            return kRedHue;
        if (c.b > c.r + 0.15f && c.b > c.g)
            return kBlueHue;
        if (c.g > c.r + 0.1f && c.g > c.b)
            return kGreenHue;
        return Hue(-1);
    };
    const struct
    {
        int number;
        const char* country;
        std::vector<Place> places;
    } flags[] = {
        {1, "Hong Kong", {{0.1f, 0.1f, kRedHue}, {0.5f, 0.3f, kWhiteHue}}},
        {2, "Argentina", {{0.1f, 0.15f, kBlueHue}, {0.1f, 0.5f, kWhiteHue}, {0.5f, 0.5f, kYellowHue}}},
        {3, "Australia", {{0.25f, 0.25f, kRedHue}, {0.8f, 0.6f, kBlueHue}}},
        {4, "Brazil", {{0.05f, 0.1f, kGreenHue}, {0.3f, 0.5f, kYellowHue}, {0.5f, 0.4f, kBlueHue}}},
        {5, "China", {{0.8f, 0.8f, kRedHue}, {0.17f, 0.27f, kYellowHue}}},
        {6, "Hungary", {{0.5f, 0.15f, kRedHue}, {0.5f, 0.5f, kWhiteHue}, {0.5f, 0.85f, kGreenHue}}},
        {8, "Ireland", {{0.15f, 0.5f, kGreenHue}, {0.5f, 0.2f, kWhiteHue}}},
        {10, "Italy", {{0.15f, 0.5f, kGreenHue}, {0.5f, 0.2f, kWhiteHue}, {0.85f, 0.5f, kRedHue}}},
        {11, "Japan", {{0.1f, 0.1f, kWhiteHue}, {0.5f, 0.5f, kRedHue}}},
        {14, "Romania", {{0.15f, 0.5f, kBlueHue}, {0.5f, 0.5f, kYellowHue}, {0.85f, 0.5f, kRedHue}}},
        {15, "Russia", {{0.5f, 0.15f, kWhiteHue}, {0.5f, 0.5f, kBlueHue}, {0.5f, 0.85f, kRedHue}}},
        {21, "Turkey", {{0.9f, 0.1f, kRedHue}, {0.55f, 0.5f, kWhiteHue}}},
        {22, "United Kingdom", {{0.5f, 0.5f, kRedHue}, {0.1f, 0.36f, kWhiteHue}, {0.3f, 0.1f, kBlueHue}}},
        {23, "United States", {{0.05f, 0.05f, kBlueHue}, {0.9f, 0.04f, kRedHue}, {0.5f, 0.97f, kRedHue}}},
        {24, "Uruguay", {{0.9f, 0.05f, kWhiteHue}, {0.9f, 0.17f, kBlueHue}, {0.15f, 0.27f, kYellowHue}}},
    };
    for (const auto& flag : flags)
    {
        const GameTexture* entry = FindGameTexture("flag_" + std::to_string(flag.number));
        ASSERT_NE(nullptr, entry) << flag.country;
        const Canvas canvas = entry->paint();
        // The cloth inside its 4-pixel border.
        const float w = float(canvas.Width()) - 8, h = float(canvas.Height()) - 8;
        for (const Place& place : flag.places)
        {
            const Color& c = canvas.At(4 + int(place.x * (w - 1)), 4 + int(place.y * (h - 1)));
            EXPECT_EQ(place.hue, hueOf(c)) << flag.country << " at " << place.x << ", " << place.y << ": " << c.r << " "
                                          << c.g << " " << c.b;
        }
    }
}

TEST(GamePictureTableTest, SilkPatternsComeFromTheSilksTable)
{
    const SilkPatterns& patterns = SilkPatternStyles();
    ASSERT_FALSE(patterns.withFirst.empty());
    // Style 0 is the plain ground: it has no pattern layers.
    EXPECT_EQ(0, std::count(patterns.withFirst.begin(), patterns.withFirst.end(), 0));
    for (int style : patterns.withSecond)
        EXPECT_NE(patterns.withFirst.end(), std::find(patterns.withFirst.begin(), patterns.withFirst.end(), style)) << style;
    // A pattern layer is white where it is drawn, so the tint gives the colour.
    const GameTexture* layer = FindGameTexture("Body" + std::to_string(patterns.withFirst.front()) + "-1");
    ASSERT_NE(nullptr, layer);
    const Canvas canvas = layer->paint();
    int opaque = 0;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.At(x, y).a > 0.99f)
            {
                ++opaque;
                EXPECT_GT(canvas.At(x, y).r, 0.99f);
            }
    EXPECT_GT(opaque, 0);
}

void ExpectSkinnedModel(const Model& model, size_t subMeshes, size_t minimumBones)
{
    EXPECT_EQ(subMeshes, model.subMeshes.size());
    EXPECT_EQ(subMeshes, model.slotTextures.size());
    EXPECT_GE(model.bones.size(), minimumBones);
    for (size_t b = 0; b < model.bones.size(); ++b)
        EXPECT_LT(model.bones[b].parent, int(b)) << model.bones[b].name << ": parents come first";
    for (const ModelVertex& v : model.vertices)
    {
        EXPECT_NEAR(1.0f, v.weights[0] + v.weights[1], 1e-5f);
        for (int bone : v.bones)
        {
            EXPECT_GE(bone, 0);
            EXPECT_LT(bone, int(model.bones.size()));
        }
        EXPECT_TRUE(v.uv.x >= -0.001f && v.uv.x <= 1.001f && v.uv.y >= -0.001f && v.uv.y <= 1.001f);
    }
    for (const auto& indices : model.subMeshes)
    {
        ASSERT_FALSE(indices.empty());
        EXPECT_EQ(0u, indices.size() % 3);
        for (uint16_t index : indices)
            ASSERT_LT(index, model.vertices.size());
    }
}

TEST(GameModelTest, HorseAndRiderAreSkinnedWithTheirSlots)
{
    const Model horse = HorseModel();
    ExpectSkinnedModel(horse, 2, 18);
    EXPECT_EQ("Horse001", horse.slotTextures[0]);
    // Four legs of upper leg, shin and hoof.
    for (const char* leg : {"FrontLeg_L", "FrontShin_R", "HindHoof_L", "HindLeg_R", "Neck", "Head", "Tail"})
        EXPECT_TRUE(std::any_of(horse.bones.begin(), horse.bones.end(), [&](const ModelBone& b) { return b.name == leg; })) << leg;
    // Hooves on the ground, withers about 1.6 up, about 2.4 long.
    float low = 1e9f, high = -1e9f, back = 1e9f, front = -1e9f;
    for (const ModelVertex& v : horse.vertices)
    {
        low = std::min(low, v.position.y);
        high = std::max(high, v.position.y);
        back = std::min(back, v.position.z);
        front = std::max(front, v.position.z);
    }
    EXPECT_NEAR(0.0f, low, 0.01f);
    EXPECT_NEAR(2.1f, high, 0.2f);
    EXPECT_NEAR(2.4f, front - back, 0.3f);
    ExpectSkinnedModel(RiderModel(), 1, 10);
    ExpectSkinnedModel(StableHorseModel(), 2, 18);
    EXPECT_EQ(3u, GateModel().subMeshes.size());
}

TEST(GameModelTest, TrianglesFaceOutwards)
{
    // Each triangle's face agrees with its vertices' normals, so culling
    // and lighting see the outside.
    const Model horse = HorseModel();
    int agree = 0, total = 0;
    for (const auto& indices : horse.subMeshes)
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            const Vector3f& a = horse.vertices[indices[t]].position;
            const Vector3f& b = horse.vertices[indices[t + 1]].position;
            const Vector3f& c = horse.vertices[indices[t + 2]].position;
            const Vector3f e1 = b - a, e2 = c - a;
            const Vector3f face(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
            const Vector3f n = horse.vertices[indices[t]].normal + horse.vertices[indices[t + 1]].normal +
                               horse.vertices[indices[t + 2]].normal;
            ++total;
            agree += face.x * n.x + face.y * n.y + face.z * n.z >= 0 ? 1 : 0;
        }
    EXPECT_EQ(total, agree);
}

// Checks that each triangle of the sub-mesh shows its picture as painted
// from the side it faces (the side its winding's normal points to): across
// the face u grows to the viewer's right and v upwards (y is up; looking
// along -normal, the right is up x -normal). Gives the faces' normals.
std::vector<Vector3f> ExpectPicturesReadAsPainted(const Model& model, int subMesh)
{
    const auto cross = [](const Vector3f& a, const Vector3f& b) {
        return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    const auto dot = [](const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    std::vector<Vector3f> faces;
    const std::vector<uint16_t>& indices = model.subMeshes[size_t(subMesh)];
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        SCOPED_TRACE("triangle " + std::to_string(t / 3));
        const ModelVertex* v[3] = {&model.vertices[indices[t]], &model.vertices[indices[t + 1]],
                                   &model.vertices[indices[t + 2]]};
        const Vector3f face = cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position);
        faces.push_back(face);
        const Vector3f right = cross(Vector3f(0, 1, 0), face * -1.0f);
        int across = 0, up = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
            {
                const float dr = dot(v[j]->position - v[i]->position, right), dy = v[j]->position.y - v[i]->position.y;
                const float du = v[j]->uv.x - v[i]->uv.x, dv = v[j]->uv.y - v[i]->uv.y;
                EXPECT_GE(du * dr, 0.0f) << "u grows to the right";
                EXPECT_GE(dv * dy, 0.0f) << "v grows upwards";
                across += du * dr > 0 ? 1 : 0;
                up += dv * dy > 0 ? 1 : 0;
            }
        EXPECT_GT(across, 0);
        EXPECT_GT(up, 0);
    }
    return faces;
}

// A picture on a board standing any way round reads as painted from its
// front and, when asked, from behind.
TEST(GameModelTest, APictureReadsAsPaintedFromEachSideItShows)
{
    struct Case
    {
        Vector3f foot, across;  // the bottom left corner; bottom left to bottom right
        bool bothSides;
    };
    const Case cases[] = {{Vector3f(-6, 0, 0), Vector3f(12, 0, 0), true},
                          {Vector3f(0, 1, -0.45f), Vector3f(0, 0, 0.9f), true},
                          {Vector3f(1, 0, 1), Vector3f(-2, 0, 2), false},
                          {Vector3f(1.39f, 2.35f, -3.85f), Vector3f(0, 0, 0.7f), false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.across.x) + "," + std::to_string(c.across.z));
        Model m;
        const Vector3f up(0, 0.5f, 0);
        m.Picture(0, c.foot, c.foot + c.across, c.foot + c.across + up, c.foot + up, c.bothSides, Vector2f(0.25f, 0),
                  Vector2f(0.5f, 1));
        const std::vector<Vector3f> faces = ExpectPicturesReadAsPainted(m, 0);
        ASSERT_EQ(c.bothSides ? 4u : 2u, faces.size());
        // The front faces the viewer who sees the corners as given: the
        // foot runs to his right.
        const Vector3f front = faces[0];
        const Vector3f right(-front.z, 0, front.x);
        EXPECT_GT(right.x * c.across.x + right.z * c.across.z, 0.0f);
        if (c.bothSides)
        {
            EXPECT_LT(front.x * faces[2].x + front.z * faces[2].z, 0.0f) << "the other face looks the other way";
        }
    }
}

// The starting gate's stall numbers read from the front, where the runners
// leave and the cameras stand.
TEST(GameModelTest, TheGatesNumbersReadUnmirroredFromTheFront)
{
    const Model gate = GateModel();
    ASSERT_EQ(3u, gate.subMeshes.size());
    ASSERT_EQ(8u * 6u, gate.subMeshes[2].size()) << "two triangles per stall, the front's";
    for (const Vector3f& face : ExpectPicturesReadAsPainted(gate, 2))
        EXPECT_GT(face.x, 0.0f) << "faces the front (+x)";
}

// The race's number bar draws a runner's plate and then the runner's gate
// number at the same point: the plate's word (its dark letters or their
// dark rims) lies wholly beside the number's tile, and is there.
// The race screen draws the gate start's bar at (264, 200), its faint
// backing at (282, 160) and a stop's rating picture (45 high) at 151, from
// 294 on; the target's label and pointer from 530 on, below 280. The hint
// is written in the bar's picture, under the bar, in the columns left of
// the target and the rows below the ratings; the backing holds no words.
TEST(GamePictureTableTest, TheGatesHintStandsUnderItsBarClearOfTheRatingAndTheTarget)
{
    const GameTexture* barEntry = FindGameTexture("GO_ReadyStartBG");
    const GameTexture* backingEntry = FindGameTexture("GO_ReadyStartBG2");
    ASSERT_NE(nullptr, barEntry);
    ASSERT_NE(nullptr, backingEntry);
    const Art::Canvas bar = barEntry->paint();
    int hint = 0, top = bar.Height(), right = 0;
    for (int y = 0; y < bar.Height(); ++y)
        for (int x = 0; x < bar.Width(); ++x)
        {
            const Art::Color& p = bar.At(x, y);
            if (p.a > 0.9f && std::min({p.r, p.g, p.b}) > 0.85f && y > 46)
            {
                ++hint;
                top = std::min(top, y);
                right = std::max(right, x);
            }
        }
    EXPECT_GT(hint, 300) << "no hint under the bar";
    EXPECT_GT(200 + top, 151 + 45);
    EXPECT_LT(264 + right, 530);
    const Art::Canvas backing = backingEntry->paint();
    int words = 0;
    for (int y = 0; y < backing.Height(); ++y)
        for (int x = 0; x < backing.Width(); ++x)
        {
            const Art::Color& p = backing.At(x, y);
            words += p.a > 0.7f && std::max({p.r, p.g, p.b}) > 0.5f ? 1 : 0;
        }
    EXPECT_EQ(0, words);
}

// The mini-map draws every runner's marker and gate number at one point,
// a runner far behind 20 units beyond where the marker picture's width
// allows: the pictures are all as wide, their mark in the left columns and
// their last 20 columns clear.
TEST(GamePictureTableTest, TheMiniMapsMarkersLeaveTheirLastTwentyColumnsClear)
{
    std::vector<std::string> names = {"MM_CPU", "MM_Mine", "MM_OtherP"};
    for (int k = 1; k <= 8; ++k)
        names.push_back("MM_No" + std::to_string(k));
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const GameTexture* entry = FindGameTexture(name);
        ASSERT_NE(nullptr, entry);
        const Art::Canvas picture = entry->paint();
        EXPECT_EQ(kMiniMapMarkerWidth, picture.Width());
        int left = picture.Width(), right = -1;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                if (picture.At(x, y).a > 0.05f)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_LT(right, picture.Width() - 20);
        EXPECT_GE(right - left + 1, 12) << "the mark";
    }
}

TEST(GamePictureTableTest, TheNumberBarPlatesWordsLieBesideTheGateNumber)
{
    for (const char* plateName : {"RB_CPU", "RB_Me", "RB_Other"})
    {
        const GameTexture* plateEntry = FindGameTexture(plateName);
        ASSERT_NE(nullptr, plateEntry) << plateName;
        const Art::Canvas plate = plateEntry->paint();
        for (int gate = 1; gate <= 8; ++gate)
        {
            const std::string numberName = "RB_no" + std::to_string(gate);
            SCOPED_TRACE(std::string(plateName) + " under " + numberName);
            const GameTexture* numberEntry = FindGameTexture(numberName);
            ASSERT_NE(nullptr, numberEntry);
            const Art::Canvas number = numberEntry->paint();
            ASSERT_EQ(plate.Width(), number.Width());
            ASSERT_EQ(plate.Height(), number.Height());
            int covered = 0, beside = 0;
            for (int y = 0; y < plate.Height(); ++y)
                for (int x = 0; x < plate.Width(); ++x)
                {
                    const Art::Color& p = plate.At(x, y);
                    const bool ink = p.a > 0.8f && std::max({p.r, p.g, p.b}) < 0.2f;
                    if (!ink)
                        continue;
                    if (number.At(x, y).a > 0.1f)
                        ++covered;
                    else
                        ++beside;
                }
            EXPECT_EQ(0, covered);
            EXPECT_GT(beside, 40);
        }
    }
}

class GameContentFolderTest : public DataBuilderTest
{
};

TEST_F(GameContentFolderTest, TwoBuildsWriteTheSameBytes)
{
    const std::filesystem::path root(folder.Path());
    ForgetWrittenGameContent();
    ASSERT_EQ("", WriteDataFolder((root / "first").string()));
    // Generated again, not copied from the first.
    ForgetWrittenGameContent();
    ASSERT_EQ("", WriteDataFolder((root / "second").string()));
    // A later folder of the same process copies what the second wrote.
    ASSERT_EQ("", WriteDataFolder((root / "third").string()));
    for (const char* other : {"second", "third"})
    {
        size_t files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "first"))
        {
            if (!entry.is_regular_file())
                continue;
            const std::filesystem::path relative = std::filesystem::relative(entry.path(), root / "first");
            const std::vector<char> first = ReadAll(entry.path()), again = ReadAll(root / other / relative);
            ASSERT_EQ(first.size(), again.size()) << relative << " in " << other;
            EXPECT_TRUE(first == again) << relative << " differs in " << other;
            ++files;
        }
        EXPECT_GE(files, kDataFolderFileCount);
    }
}

TEST_F(GameContentFolderTest, ContentAnEarlierStepOfTheRunWroteIsTakenFromItsFolder)
{
    const std::filesystem::path root(folder.Path());
    const std::filesystem::path earlier = root / "earlier";
    std::filesystem::create_directories(earlier);
    // Every content file but the last is there, each with bytes of its own;
    // the last is built as usual.
    std::vector<std::string> taken;
    std::string built;
    for (size_t i = 0; i < kDataFolderFileCount; ++i)
        if (kDataFolderFiles[i].sameForEveryFolder)
        {
            if (!built.empty())
                taken.push_back(built);
            built = kDataFolderFiles[i].name;
        }
    ASSERT_FALSE(taken.empty());
    for (const std::string& name : taken)
        std::ofstream(earlier / name, std::ios::binary) << "written earlier: " << name;
    ForgetWrittenGameContent();
    {
        ScopedEnvironment from("VEXEL_DATA_CONTENT_FROM", earlier.string().c_str());
        ASSERT_EQ("", WriteDataFolder((root / "later").string()));
    }
    // What this process remembers must not leak the stand-ins into later
    // tests.
    ForgetWrittenGameContent();
    for (const std::string& name : taken)
    {
        const std::vector<char> bytes = ReadAll(root / "later" / name);
        EXPECT_EQ("written earlier: " + name, std::string(bytes.begin(), bytes.end())) << name;
    }
    const std::vector<char> skins = ReadAll(root / "later" / built);
    EXPECT_GT(skins.size(), 64u) << built;
    EXPECT_EQ(std::string::npos, std::string(skins.begin(), skins.end()).find("written earlier")) << built;
    // Files that depend on the first scene are always built.
    EXPECT_GT(ReadAll(root / "later" / "mainData").size(), 64u);
}

TEST_F(GameContentFolderTest, PreviewWritesTheContactSheetAndTurntables)
{
    const std::filesystem::path out = std::filesystem::path(folder.Path()) / "preview";
    ASSERT_EQ("", WritePreview(out.string()));
    for (const std::string& name : PreviewFileNames())
    {
        const std::vector<char> bytes = ReadAll(out / name);
        ASSERT_GT(bytes.size(), 24u) << name;
        EXPECT_EQ(0, std::memcmp(bytes.data(), "\x89PNG", 4)) << name;
        // The header's size: the sheet holds every picture in rows of 18
        // cells, the turntables three views side by side.
        const auto be32 = [&](size_t at) {
            return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
                   uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
        };
        const uint32_t width = be32(16), height = be32(20);
        // The clip strips: two clips to a row of 140 under a title of 28,
        // each clip a label and five poses.
        const auto strip = [](size_t clips) { return 28u + uint32_t((clips + 1) / 2) * 140u; };
        if (name == "textures.png")
            EXPECT_GE(height, (GameTextures().size() / 18) * 134u);
        else if (name.rfind("clips-", 0) == 0)
        {
            EXPECT_EQ(2u * (130u + 5u * 170u), width) << name;
            const size_t clips = name == "clips-horse.png" ? 11 : name == "clips-rider.png" ? 17 : name == "clips-stable.png" ? 41 : 2;
            EXPECT_EQ(strip(clips), height) << name;
        }
        else
        {
            EXPECT_EQ(3u * 420u, width) << name;
            EXPECT_EQ(360u, height) << name;
        }
    }
    EXPECT_EQ(7u, PreviewFileNames().size());
    // A folder that cannot be made is reported, not written around.
    const std::filesystem::path blocked = std::filesystem::path(folder.Path()) / "file";
    std::ofstream(blocked) << "x";
    const std::string error = WritePreview((blocked / "sub").string());
    EXPECT_NE(std::string::npos, error.find("cannot create")) << error;
}
// ---- Clips -------------------------------------------------------------------------------

// The lowest point of each hoof (front left, front right, hind left, hind
// right) of the horse posed by the clip at t.
std::array<float, 4> HoofHeights(const Model& horse, const GameClip& clip, float t)
{
    const char* const hooves[4] = {"FrontHoof_L", "FrontHoof_R", "HindHoof_L", "HindHoof_R"};
    std::array<int, 4> bones{};
    for (int h = 0; h < 4; ++h)
        for (size_t b = 0; b < horse.bones.size(); ++b)
            if (horse.bones[b].name == hooves[h])
                bones[size_t(h)] = int(b);
    const Model posed = PosedModel(horse, clip, t);
    std::array<float, 4> lowest;
    lowest.fill(1e9f);
    for (size_t v = 0; v < posed.vertices.size(); ++v)
        for (int h = 0; h < 4; ++h)
            if (horse.vertices[v].bones[0] == bones[size_t(h)] && horse.vertices[v].weights[0] > 0.99f)
                lowest[size_t(h)] = std::min(lowest[size_t(h)], posed.vertices[v].position.y);
    return lowest;
}

// The part of the stride at which each hoof comes down, from 240 poses of
// one stride of the clip: the moment its lowest point sinks to near the
// ground after it was clear of it.
std::array<float, 4> Footfalls(const GameClip& clip, float stride)
{
    const Model horse = HorseModel();
    constexpr int kSteps = 240;
    std::vector<std::array<float, 4>> heights;
    for (int i = 0; i < kSteps; ++i)
        heights.push_back(HoofHeights(horse, clip, stride * float(i) / float(kSteps)));
    std::array<float, 4> landing;
    landing.fill(-1);
    for (int h = 0; h < 4; ++h)
        for (int i = 0; i < kSteps; ++i)
        {
            const float before = heights[size_t((i + kSteps - 1) % kSteps)][size_t(h)], now = heights[size_t(i)][size_t(h)];
            if (before > 0.06f && now <= 0.06f)
                landing[size_t(h)] = float(i) / float(kSteps);
        }
    return landing;
}

float PhaseGap(float a, float b)
{
    const float d = std::fabs(a - b);
    return std::min(d, 1.0f - d);
}

TEST(GameClipTest, GaitsPutTheirHoovesDownInTheirOrder)
{
    // The gallop: four beats a stride apart, left hind, right hind, left
    // fore, right fore.
    const std::array<float, 4> gallop = Footfalls(*FindClip(HorseClips(), "HRRunSp01"), 0.5f);
    for (float f : gallop)
        ASSERT_GE(f, 0.0f) << "a hoof that never lands";
    const auto after = [](float from, float to) { return to - from + (to < from ? 1.0f : 0.0f); };
    EXPECT_LT(after(gallop[2], gallop[3]), after(gallop[2], gallop[0]));
    EXPECT_LT(after(gallop[2], gallop[0]), after(gallop[2], gallop[1]));
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_GT(PhaseGap(gallop[size_t(a)], gallop[size_t(b)]), 0.04f) << a << " " << b << ": four separate beats";
    // The trot: the diagonal pairs together, half a stride apart.
    const std::array<float, 4> trot = Footfalls(*FindClip(StableHorseClips(), "walkC"), 0.7f);
    EXPECT_LT(PhaseGap(trot[0], trot[3]), 0.05f);
    EXPECT_LT(PhaseGap(trot[1], trot[2]), 0.05f);
    EXPECT_NEAR(0.5f, PhaseGap(trot[0], trot[1]), 0.05f);
    // The walk: four even beats, each hind followed by the fore of its side.
    const std::array<float, 4> walk = Footfalls(*FindClip(StableHorseClips(), "walkA"), 1.2f);
    EXPECT_NEAR(0.25f, after(walk[2], walk[0]), 0.05f);
    EXPECT_NEAR(0.25f, after(walk[3], walk[1]), 0.05f);
    EXPECT_NEAR(0.5f, PhaseGap(walk[2], walk[3]), 0.05f);
}

TEST(GameClipTest, TheGallopKeepsAHoofOnTheGroundUntilItsSuspension)
{
    // No hoof sinks into the ground, and in a stride the horse is carried
    // by a hoof on the ground most of the time, with a moment in the air.
    const Model horse = HorseModel();
    const GameClip& gallop = *FindClip(HorseClips(), "HRRunSp01");
    int carried = 0, flying = 0;
    for (int i = 0; i < 50; ++i)
    {
        const std::array<float, 4> h = HoofHeights(horse, gallop, 0.5f * float(i) / 50.0f);
        const float lowest = *std::min_element(h.begin(), h.end());
        EXPECT_GT(lowest, -0.04f) << i << ": " << h[0] << " " << h[1] << " " << h[2] << " " << h[3];
        (lowest < 0.03f ? carried : flying) += 1;
    }
    EXPECT_GT(carried, 25);
    EXPECT_GT(flying, 2);
}

// The clips every rig plays, with the bone paths each must animate.
void ExpectClipsOf(const std::vector<GameClip>& clips, const Model& model)
{
    std::vector<std::string> paths;
    for (const ModelBone& bone : model.bones)
        paths.push_back(bone.parent < 0 ? bone.name : paths[size_t(bone.parent)] + "/" + bone.name);
    for (const GameClip& clip : clips)
    {
        EXPECT_EQ(paths, clip.paths) << clip.name;
        ASSERT_EQ(clip.paths.size(), clip.rotations.size()) << clip.name;
        ASSERT_GE(clip.times.size(), 2u) << clip.name;
        EXPECT_EQ(0.0f, clip.times.front()) << clip.name;
        EXPECT_FLOAT_EQ(clip.length, clip.times.back()) << clip.name;
        EXPECT_TRUE(std::is_sorted(clip.times.begin(), clip.times.end())) << clip.name;
        EXPECT_TRUE(clip.wrapMode == kClipOnce || clip.wrapMode == kClipLoop) << clip.name;
        for (const auto& keys : clip.rotations)
        {
            ASSERT_EQ(clip.times.size(), keys.size()) << clip.name;
            for (const Quaternionf& q : keys)
                EXPECT_NEAR(1.0f, Magnitude(q), 1e-4f) << clip.name;
            // A loop ends where it starts.
            if (clip.wrapMode == kClipLoop)
            {
                EXPECT_GT(std::fabs(Dot(keys.front(), keys.back())), 0.99999f) << clip.name;
            }
        }
        if (clip.wrapMode == kClipLoop)
        {
            const Vector3f d = clip.rootPositions.front() - clip.rootPositions.back();
            EXPECT_LT(std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z), 1e-5f) << clip.name;
        }
    }
}

TEST(GameClipTest, EveryClipAnimatesEveryBoneOfItsRig)
{
    EXPECT_EQ(11u, HorseClips().size());
    EXPECT_EQ(17u, RiderClips().size());
    EXPECT_EQ(41u, StableHorseClips().size());
    ExpectClipsOf(HorseClips(), HorseModel());
    ExpectClipsOf(RiderClips(), RiderModel());
    ExpectClipsOf(StableHorseClips(), StableHorseModel());
    // The race plays every running clip of the horse and rider together and
    // the whip strokes over the strong drive: each pair is the same length.
    for (const char* stem : {"RunSp01", "AddSp02", "StopSp00", "TurnLASp01", "TurnLBSp01", "TurnRASp01", "TurnRBSp01", "BigAddSp03"})
        EXPECT_FLOAT_EQ(FindClip(HorseClips(), std::string("HR") + stem)->length, FindClip(RiderClips(), std::string("Rd") + stem)->length)
            << stem;
    for (const char* whip : {"RdLFGASp03", "RdLFGBSp03", "RdRFGASp03", "RdRFGBSp03"})
        EXPECT_FLOAT_EQ(FindClip(HorseClips(), "HRBigAddSp03")->length, FindClip(RiderClips(), whip)->length) << whip;
}

// The race draws a runner's models the length from the horse's nose back to
// their origin (215 units) behind its distance near the post, so that the
// nose stands at the distance: the race's horse is built with its nose that
// far ahead of its origin, standing and at the gallop, and its rider, its
// shadow and their clips are moved forward with it. The stable's horse is
// left as it was.
TEST(GameModelTest, TheRaceRunnersNoseStandsTheRacesOffsetAheadOfItsOrigin)
{
    const RaceRunnerModels runner = RaceRunner();
    EXPECT_NEAR(kRaceNoseToOrigin, FrontOf(runner.horse), 1e-4f);
    EXPECT_GT(runner.forward, 0.5f);
    EXPECT_NEAR(FrontOf(HorseModel()) + runner.forward, FrontOf(runner.horse), 1e-4f);
    EXPECT_NEAR(FrontOf(HorseModel()), FrontOf(StableHorseModel()), 1e-6f);
    const Model rider = RiderModel();
    ASSERT_EQ(rider.vertices.size(), runner.rider.vertices.size());
    for (size_t i = 0; i < rider.vertices.size(); ++i)
        EXPECT_NEAR(rider.vertices[i].position.z + runner.forward, runner.rider.vertices[i].position.z, 1e-4f);
    for (size_t b = 0; b < rider.bones.size(); ++b)
        EXPECT_NEAR(rider.bones[b].position.z + runner.forward, runner.rider.bones[b].position.z, 1e-4f);
    // The shadow's middle, in the race's scale of 0.6 along the horse.
    float shadowMiddle = 0;
    for (const ModelVertex& v : runner.shadow.vertices)
        shadowMiddle += v.position.z / float(runner.shadow.vertices.size());
    EXPECT_NEAR(runner.forward, shadowMiddle * 0.6f, 1e-3f);
    // Every clip poses the moved horse as the old one, moved.
    ExpectClipsOf(runner.horseClips, runner.horse);
    ExpectClipsOf(runner.riderClips, runner.rider);
    for (const char* name : {"HRRunSp01", "HRBigAddSp03", "HRStandA"})
    {
        const GameClip& moved = *FindClip(runner.horseClips, name);
        const GameClip& plain = *FindClip(HorseClips(), name);
        for (float t : {0.0f, 0.37f * plain.length, 0.81f * plain.length})
        {
            const float nose = FrontOf(PosedModel(runner.horse, moved, t));
            EXPECT_NEAR(FrontOf(PosedModel(HorseModel(), plain, t)) + runner.forward, nose, 1e-3f) << name << " " << t;
            EXPECT_NEAR(kRaceNoseToOrigin, nose, 0.2f) << name << " " << t;
        }
    }
}

float LargestTurn(const GameClip& clip, const std::string& path)
{
    float largest = 0;
    for (size_t b = 0; b < clip.paths.size(); ++b)
        if (clip.paths[b] == path)
            for (const Quaternionf& q : clip.rotations[b])
                largest = std::max(largest, AngularDistance(q, clip.rotations[b].front()));
    return largest;
}

TEST(GameClipTest, TheWhipIsSwungByTheArmOfItsSide)
{
    const std::string right = "Rider_Hips/Rider_Spine/Rider_UpperArm_R", left = "Rider_Hips/Rider_Spine/Rider_UpperArm_L";
    const GameClip& drive = *FindClip(RiderClips(), "RdBigAddSp03");
    const float riding = std::max(LargestTurn(drive, right), LargestTurn(drive, left));
    for (const char* name : {"RdRFGASp03", "RdRFGBSp03"})
        EXPECT_GT(LargestTurn(*FindClip(RiderClips(), name), right), riding + 0.5f) << name;
    for (const char* name : {"RdLFGASp03", "RdLFGBSp03"})
        EXPECT_GT(LargestTurn(*FindClip(RiderClips(), name), left), riding + 0.5f) << name;
}

TEST(GameClipTest, TheGateOpensOutwardsAndStaysOpen)
{
    const GameClip& idle = *FindClip(GateClips(), "idle");
    const GameClip& open = *FindClip(GateClips(), "OpenGate");
    EXPECT_EQ(kClipLoop, idle.wrapMode);
    EXPECT_EQ(kClipOnce, open.wrapMode);
    ASSERT_EQ(16u, open.paths.size());
    for (size_t b = 0; b < open.paths.size(); ++b)
    {
        // Closed: each leaf across its stall; open: its free edge turned to
        // the front of the gate (+x), past square.
        const Vector3f towardsMiddle(0, 0, b % 2 == 0 ? -1.0f : 1.0f);
        EXPECT_NEAR(0.0f, RotateVectorByQuat(idle.rotations[b].back(), towardsMiddle).x, 1e-5f) << open.paths[b];
        EXPECT_NEAR(0.0f, RotateVectorByQuat(open.rotations[b].front(), towardsMiddle).x, 1e-5f) << open.paths[b];
        EXPECT_GT(RotateVectorByQuat(open.rotations[b].back(), towardsMiddle).x, 0.9f) << open.paths[b];
    }
    EXPECT_EQ("GateDoor1/DoorLeft", open.paths[0]);
    EXPECT_EQ("GateDoor8/DoorRight", open.paths[15]);
}

TEST(GameClipTest, StableClipsThatFollowEachOtherJoinWithoutAJump)
{
    // The stable's action codes (two digits a clip) and the grazing queue's
    // pieces play clips back to back with a cross-fade of 0.02 s: each
    // clip must start in the pose the one before ends in.
    const std::vector<std::string> codes = {"1416", "1719", "293031", "262728", "1320", "2408", "071320",
                                            "2021", "2122", "2223", "2324", "0910", "0911", "1011", "1110",
                                            "1012", "1112", "1010", "1111", "1225", "2525", "0813", "0000", "0001",
                                            "0606", "0607"};
    const std::vector<GameClip>& clips = StableHorseClips();
    for (const std::string& code : codes)
        for (size_t i = 0; i + 2 < code.size(); i += 2)
        {
            const GameClip& from = clips[size_t(std::stoi(code.substr(i, 2)))];
            const GameClip& to = clips[size_t(std::stoi(code.substr(i + 2, 2)))];
            for (size_t b = 0; b < from.paths.size(); ++b)
                EXPECT_LT(AngularDistance(from.rotations[b].back(), to.rotations[b].front()), 0.03f)
                    << from.name << " -> " << to.name << " at " << from.paths[b];
            const Vector3f d = from.rootPositions.back() - to.rootPositions.front();
            EXPECT_LT(std::fabs(d.y), 0.01f) << from.name << " -> " << to.name;
        }
}

// ---- Sounds ------------------------------------------------------------------------------

TEST(GameSoundTest, EverySoundDecodesAsAShortMonoClip)
{
    ASSERT_EQ(16u, GameSounds().size());
    std::set<std::string> names;
    for (const GameSound& sound : GameSounds())
    {
        EXPECT_TRUE(names.insert(sound.name).second) << sound.name;
        const std::vector<unsigned char> file = GameSoundFile(sound);
        AudioKit::DecodedSound decoded;
        ASSERT_EQ(AudioKit::kOK, AudioKit::DecodeMemory(file.data(), file.size(), false, 0, 0, 0, decoded)) << sound.name;
        EXPECT_EQ(1, decoded.channels) << sound.name;
        EXPECT_EQ(kGameSoundRate, decoded.sampleRate) << sound.name;
        const float seconds = float(decoded.frames) / float(decoded.sampleRate);
        EXPECT_GT(seconds, 0.03f) << sound.name;
        EXPECT_LT(seconds, 10.0f) << sound.name;
        float peak = 0;
        for (float v : decoded.samples)
            peak = std::max(peak, std::fabs(v));
        // Loud enough to hear, never clipped.
        EXPECT_GT(peak, 0.5f) << sound.name;
        EXPECT_LE(peak, 0.9f) << sound.name;
        if (!sound.loops)
        {
            EXPECT_LT(std::fabs(decoded.samples.back()), 0.01f) << sound.name << " ends on silence";
        }
    }
    for (const char* music : {"RunningBG1", "RunningBG2", "RunningBG3", "RunningBG4", "RunningBG5", "Horse1", "PeopleBG"})
    {
        ASSERT_NE(nullptr, FindGameSound(music)) << music;
        EXPECT_TRUE(FindGameSound(music)->loops) << music;
    }
}

TEST(GameSoundTest, LoopsJoinTheirEndToTheirStartWithoutAClick)
{
    for (const GameSound& sound : GameSounds())
    {
        if (!sound.loops)
            continue;
        const std::vector<float> s = sound.make();
        ASSERT_GT(s.size(), 1000u);
        // The step across the seam is no larger than the steps the sound
        // takes anyway.
        std::vector<float> steps;
        for (size_t i = 1; i < s.size(); ++i)
            steps.push_back(std::fabs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        const float usual = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::fabs(s.front() - s.back()), usual) << sound.name;

    }
}
}  // namespace
}  // namespace file_Tools_DataBuilder_GameContentSourceTests
