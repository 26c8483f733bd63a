// The generators of the game's content: the painter's words and shapes,
// the pictures' table, the models' skins and sub-meshes, the preview
// pictures, and that two builds of the data folder are the same bytes.
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "Tools/DataBuilder/Canvas.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/GameModels.h"
#include "Tools/DataBuilder/GameTextures.h"
#include "Tools/DataBuilder/Preview.h"

namespace
{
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
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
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
        if (name == "textures.png")
            EXPECT_GE(height, (GameTextures().size() / 18) * 134u);
        else
        {
            EXPECT_EQ(3u * 420u, width) << name;
            EXPECT_EQ(360u, height) << name;
        }
    }
    // A folder that cannot be made is reported, not written around.
    const std::filesystem::path blocked = std::filesystem::path(folder.Path()) / "file";
    std::ofstream(blocked) << "x";
    const std::string error = WritePreview((blocked / "sub").string());
    EXPECT_NE(std::string::npos, error.find("cannot create")) << error;
}
}  // namespace
