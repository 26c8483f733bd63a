// Mesh drawing through the shared vertex buffer on both OpenGL ES devices:
// which sub-mesh is drawn, the camera's view and the object matrix, and the
// device's matrices left as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/BufferedVBO.h"
#include "Tests/Runtime/Graphics/GLES/TextureDeviceFixture.h"

namespace
{
// One recorded DrawVBO call. The fields stand in the order of DrawVBO's parameters after the
// channels, because the record is filled by position; swapping two of the uint32_t fields would
// still compile and mix up their values.
struct DrawCall
{
    uint32_t firstByte, indexCount;
    GfxPrimitiveType topology;
    uint32_t firstVertex, vertexCount;
};

// Records its draws instead of drawing.
class RecordingVBO : public BufferedVBO
{
public:
    // Buffering goes through the base class as usual. Of the overrides below, DrawVBO is the only
    // one that leaves a record, so the size of draws counts DrawVBO calls and nothing else.
    void UpdateVertexData(const VertexBufferData& buffer) override { BufferAllVertexData(buffer); }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, uint32_t firstByte, uint32_t indexCount, GfxPrimitiveType topology,
                 uint32_t firstVertex, uint32_t vertexCount) override
    {
        draws.push_back({firstByte, indexCount, topology, firstVertex, vertexCount});
    }
    void DrawCustomIndexed(const ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    bool IsVertexBufferLost() const override { return false; }
    std::vector<DrawCall> draws;
};

// The camera lent to the drawing code, and the object-matrix set-ups seen.
Matrix4x4f gCameraView;
// The hooks below are free functions, so what they share with the tests lives at namespace scope.
// SetUp resets this flag and the list of types; gCameraView is set by the test that needs it.
bool gHasCamera = false;
std::vector<int> gTransformTypes;

bool CurrentCamera(Matrix4x4f& out)
{
    // The matrix is written even when the result is false, so a caller that ignored the result
    // would draw with a view it was not lent.
    out = gCameraView;
    return gHasCamera;
}

void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType)
{
    gTransformTypes.push_back(transformType);
    // Recording alone would not place the mesh. The matrix goes on to the device, which also gives
    // the draw a changed world matrix that has to be put back afterwards.
    GetGfxDevice().SetWorldMatrix(matrix.GetPtr());
}

ChannelAssigns PositionAndColor()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    return channels;
}

Matrix4x4f Translation(float x, float y)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(x, y, 0.0f));
    return matrix;
}

class DrawUtilDeviceTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be asked for
        // here before the set-up goes on.
        if (HasFatalFailure())
            return;
        gHasCamera = false;
        gTransformTypes.clear();
        DrawUtil::Services services;
        services.currentCameraWorldToCamera = CurrentCamera;
        services.setupObjectMatrix = SetupObjectMatrix;
        DrawUtil::SetServices(services);
    }
    void TearDown() override
    {
        // Default services replace the hooks before the base class tears down, so DrawUtil no
        // longer calls the functions above. This also runs when SetUp returned early.
        DrawUtil::SetServices(DrawUtil::Services());
        TextureDeviceTest::TearDown();
    }

    // Three bars of the lower half of the unit square, red, green and blue
    // from the left, one sub-mesh each.
    Mesh* ThreeBars()
    {
        Mesh* mesh = objects.New<Mesh>();
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
        // Four corners for each of three bars. The iterators are taken after the resize, which
        // lays out the two channels they walk.
        mesh->ResizeVertices(12, channels);
        StrideIterator<Vector3f> position = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        StrideIterator<ColorRGBA32> color =
            mesh->GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
        const ColorRGBA32 colors[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
        mesh->SetSubMeshCount(3, false);
        for (int bar = 0; bar < 3; ++bar)
        {
            // The bars span 0 to 0.25, 0.375 to 0.625 and 0.75 to 1. On a back buffer 64 pixels
            // wide that is columns 0-15, 24-39 and 48-63, with gaps between them.
            const float x0 = bar * 0.375f, x1 = x0 + 0.25f;
            const float corners[4][2] = {{x0, 0.0f}, {x0, 0.5f}, {x1, 0.5f}, {x1, 0.0f}};
            for (int corner = 0; corner < 4; ++corner)
            {
                position[bar * 4 + corner] = Vector3f(corners[corner][0], corners[corner][1], 0.0f);
                color[bar * 4 + corner] = colors[bar];
            }
            const uint16_t first = static_cast<uint16_t>(bar * 4);
            // Two triangles share the diagonal from corner 0 to corner 2; bar 2 starts at vertex 8
            // and gives 8, 9, 10, 8, 10, 11. The casts are needed because first + 1 is an int,
            // which braces do not narrow to uint16_t.
            const uint16_t indices[6] = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                                         first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)};
            EXPECT_TRUE(mesh->SetIndicesComplex(indices, 6, static_cast<uint32_t>(bar), kPrimitiveTriangles,
                                                kIndexFlagShortIndices));
        }
        return mesh;
    }

    // Which bars show in the lower half (row 16) and the upper half (row 48).
    std::vector<PixelRGBA> Bars(int row)
    {
        // Columns 8, 32 and 56 are the middles of the three bars, away from their edges.
        return {ReadBackBuffer(8, row), ReadBackBuffer(32, row), ReadBackBuffer(56, row)};
    }
};

// Equal to the black, opaque colour the tests clear with, so it means that nothing was drawn
// there.
const PixelRGBA kNone = Pixel(0, 0, 0, 255);
const PixelRGBA kRedBar = Pixel(255, 0, 0, 255);
const PixelRGBA kGreenBar = Pixel(0, 255, 0, 255);
const PixelRGBA kBlueBar = Pixel(0, 0, 255, 255);

TEST_P(DrawUtilDeviceTest, OneSubMeshIsDrawnAndAnIndexPastTheLastSelectsTheLast)
{
    struct Case
    {
        int index;
        std::vector<PixelRGBA> bars;
    };
    // A negative index is treated like one past the end: both 7 and -5 show the blue bar of
    // sub-mesh 2.
    const Case cases[] = {
        {0, {kRedBar, kNone, kNone}},  {1, {kNone, kGreenBar, kNone}}, {2, {kNone, kNone, kBlueBar}},
        {7, {kNone, kNone, kBlueBar}}, {-5, {kNone, kNone, kBlueBar}},
    };
    Mesh* mesh = ThreeBars();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.index);
        // Without a clear for each case, the red bar of the first would still show in the second.
        Device().Clear(kGfxClearColor, black, 1.0f, 0);
        DrawUtil::DrawMeshRaw(PositionAndColor(), *mesh, test.index);
        EXPECT_EQ(Bars(16), test.bars);
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(DrawUtilDeviceTest, TheRawDrawPassesTheSubMeshRecordToTheBuffer)
{
    Mesh* mesh = ThreeBars();
    RecordingVBO buffer;
    DrawUtil::DrawVBOMeshRaw(buffer, *mesh, PositionAndColor(), 7, 0xFFFFFFFFu);
    // Must stop the test on failure, since draws[0] is read next.
    ASSERT_EQ(buffer.draws.size(), 1u);
    const SubMesh& last = mesh->GetSubMesh(2);
    EXPECT_EQ(buffer.draws[0].firstByte, last.firstByte);
    // The offset counts bytes, not indices: two earlier sub-meshes of 6 indices at 2 bytes each
    // make 24.
    EXPECT_EQ(buffer.draws[0].firstByte, 24u);
    EXPECT_EQ(buffer.draws[0].indexCount, 6u);
    EXPECT_EQ(buffer.draws[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(buffer.draws[0].firstVertex, last.firstVertex);
    EXPECT_EQ(buffer.draws[0].vertexCount, last.vertexCount);
    // A mesh without sub-meshes draws nothing.
    mesh->SetSubMeshCount(0, false);
    DrawUtil::DrawVBOMeshRaw(buffer, *mesh, PositionAndColor(), 0);
    // Still the single record of the first draw, as the list is not cleared in between.
    EXPECT_EQ(buffer.draws.size(), 1u);
}

TEST_P(DrawUtilDeviceTest, DrawingWithAMatrixRestoresTheDevicesMatrices)
{
    struct Case
    {
        const char* name;
        bool camera;
        bool withRotation;
        int index;
        std::vector<PixelRGBA> lower, upper;
        int transformType;
    };
    const std::vector<PixelRGBA> all = {kRedBar, kGreenBar, kBlueBar};
    const std::vector<PixelRGBA> none = {kNone, kNone, kNone};
    // A lift of 0.5 moves the bars from 0-0.5 to 0.5-1, where row 48 meets them; the camera's -0.5
    // brings them back to row 16. The expected transform type depends on the overload: 1 with a
    // matrix, 0 with position and rotation.
    const Case cases[] = {
        // The object matrix lifts the bars into the upper half.
        {"matrix, every sub-mesh", false, false, -1, none, all, 1},
        {"matrix, one sub-mesh", false, false, 1, none, {kNone, kGreenBar, kNone}, 1},
        {"position and rotation", false, true, -1, none, all, 0},
        // The camera's view moves them back down.
        {"under a camera", true, false, -1, all, none, 1},
    };
    Mesh* mesh = ThreeBars();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The world matrix differs from the one drawn with, so a missing restore is noticed. If it
    // leaked into the draw, the bars would move 16 pixels right and all three sampled columns
    // would turn black.
    const Matrix4x4f view = Translation(0.0f, 0.0f), world = Translation(0.25f, 0.0f);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        gHasCamera = test.camera;
        // Set without a camera too: a draw that used it regardless of gHasCamera would show the
        // bars in the wrong half.
        gCameraView = Translation(0.0f, -0.5f);
        gTransformTypes.clear();
        Device().SetViewMatrix(view.GetPtr());
        Device().SetWorldMatrix(world.GetPtr());
        Device().Clear(kGfxClearColor, black, 1.0f, 0);
        if (test.withRotation)
            DrawUtil::DrawMesh(PositionAndColor(), *mesh, Vector3f(0.0f, 0.5f, 0.0f), Quaternionf(0, 0, 0, 1),
                               test.index);
        else
            DrawUtil::DrawMesh(PositionAndColor(), *mesh, Translation(0.0f, 0.5f), test.index);
        EXPECT_EQ(Bars(16), test.lower);
        EXPECT_EQ(Bars(48), test.upper);
        // Compared byte for byte, so the very same values must come back, not merely close ones.
        EXPECT_EQ(0, std::memcmp(Device().GetViewMatrix(), view.GetPtr(), sizeof(view.m_Data)));
        EXPECT_EQ(0, std::memcmp(Device().GetWorldMatrix(), world.GetPtr(), sizeof(world.m_Data)));
        // Exactly one set-up for each DrawMesh call, even when index -1 draws three sub-meshes.
        EXPECT_EQ(gTransformTypes, std::vector<int>{test.transformType});
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

// Runs each test above once with parameter 2 and once with 3.
INSTANTIATE_TEST_SUITE_P(Versions, DrawUtilDeviceTest, ::testing::Values(2, 3), GLESVersionName);
} // namespace
