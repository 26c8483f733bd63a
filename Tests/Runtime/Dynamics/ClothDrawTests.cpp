// A cloth drawn by its renderer on an OpenGL ES 3 device: the quad of the
// cloth's initial shape lights the pixels it covers (white, the colour of
// a mesh without colours), the rest stays black, without GL errors.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/DynamicsRegistration.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Filters/DeviceObjectModel.h"

namespace ClothDrawTests
{
// Draws a real ClothRenderer into the back buffer and reads pixels back. The fixture puts a
// physics manager into the context and binds the position and colour channels before a test
// starts. The test then goes from mesh to cloth to renderer, in that order, since each of them
// takes its data from the one before.
class ClothDrawTest : public ObjectModelOnDevice<InFrame<GLES3DeviceTest>>
{
protected:
    void RegisterTestClasses() override { RegisterDynamicsModuleOnlyClasses(); }

    template <class T>
    static T* NewObject()
    {
        return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }

    void SetUp() override
    {
        ObjectModelOnDevice<InFrame<GLES3DeviceTest>>::SetUp();
        // A fatal failure in the base set-up returns from that call alone, so without this check
        // the manager would be made on a half-built fixture.
        if (HasFatalFailure())
            return;
        manager = NewObject<PhysicsManager>();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    }

    void TearDown() override
    {
        // The context lets go of the manager before the base class takes the object model down, so
        // it holds no pointer into it.
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        ObjectModelOnDevice<InFrame<GLES3DeviceTest>>::TearDown();
    }

    // A square from (0.25, 0.25) to (0.75, 0.75) in the x-y plane: the
    // middle of the 2D view.
    Mesh& MakeSquare()
    {
        Mesh& mesh = *NewObject<Mesh>();
        const Vector3f points[4] = {{0.25f, 0.25f, 0}, {0.75f, 0.25f, 0}, {0.25f, 0.75f, 0}, {0.75f, 0.75f, 0}};
        // Positions and normals without colours, so the white seen in the pixels must come from
        // the renderer.
        mesh.ResizeVertices(4, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal));
        StrideIterator<Vector3f> p = mesh.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        StrideIterator<Vector3f> n = mesh.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal);
        for (int i = 0; i < 4; ++i)
        {
            p[i] = points[i];
            n[i] = Vector3f(0, 0, -1);
        }
        // Both triangles wind the same way and share the diagonal from vertex 1 to vertex 2.
        const uint16_t indices[] = {0, 1, 2, 1, 3, 2};
        mesh.SetIndicesComplex(indices, 6, 0, kPrimitiveTriangles, kIndexFlagShortIndices);
        return mesh;
    }

    // Takes fractions of the back buffer's size; they must stay below 1, as 1 would be one pixel
    // past the edge.
    PixelRGBA At(float x, float y) { return ReadBackBuffer(int(x * kBackBufferSize), int(y * kBackBufferSize)); }

    PhysicsManager* manager = nullptr;
    ChannelAssigns channels;
};

TEST_F(ClothDrawTest, TheClothsInitialShapeIsDrawnWhereItIs)
{
    Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
    Vexel::AddComponent(go, Transform::kClassID, nullptr, nullptr);
    go.Activate();
    auto& cloth = *static_cast<Vexel::InteractiveCloth*>(
        Vexel::AddComponent(go, Vexel::InteractiveCloth::kClassID, nullptr, nullptr));
    cloth.SetMesh(PPtr<Mesh>(&MakeSquare()));
    cloth.Create();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    auto& renderer = *static_cast<ClothRenderer*>(Vexel::AddComponent(go, ClothRenderer::kClassID, nullptr, nullptr));
    renderer.ReloadVBOToGfxDevice();
    renderer.Render(0, channels);
    EXPECT_TRUE(CheckNoGLErrors());
    // 0x05 is bit 0, position, plus bit 2, colour; the mesh's normals are left out because no
    // binding asks for them.
    EXPECT_EQ(renderer.GetBufferChannels(), 0x05u);
    const PixelRGBA white = Pixel(255, 255, 255, 255);
    const PixelRGBA black = Pixel(0, 0, 0, 255);
    // Both white points satisfy x + y = 1, the shared diagonal, so a gap between the triangles
    // would show. The black ones lie left of x = 0.25 and beyond y = 0.75.
    EXPECT_EQ(At(0.5f, 0.5f), white);
    EXPECT_EQ(At(0.3f, 0.7f), white);
    EXPECT_EQ(At(0.1f, 0.5f), black);
    EXPECT_EQ(At(0.5f, 0.9f), black);
    // A second draw without new output reuses the buffer.
    renderer.Render(0, channels);
    EXPECT_TRUE(CheckNoGLErrors());
    EXPECT_EQ(At(0.5f, 0.5f), white);
}
}  // namespace ClothDrawTests
