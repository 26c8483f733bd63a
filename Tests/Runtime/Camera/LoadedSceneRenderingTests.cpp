// Cameras and renderers that come from a scene file, drawn on both OpenGL
// ES devices and read back: once awoken they follow their transforms like
// objects made in code (a loaded chase camera that stayed where the level
// put it drew the scene from there for ever).
#include <gtest/gtest.h>

#include <initializer_list>

#include "Tests/Runtime/Camera/RenderTestSupport.h"

namespace
{
constexpr float kToRadians = 3.14159265f / 180.0f;

class LoadedSceneRenderingTest : public RenderSceneTest
{
protected:
    // A game object as the scene reader leaves it: the transform and the
    // components listed and linked to it, nobody told anything, then the
    // awakes a loaded object gets and its activation.
    Vexel::GameObject& LoadedObject(const char* name, const Vector3f& position, const Vector3f& eulerDegrees,
                                    std::initializer_list<Vexel::Component*> components)
    {
        Vexel::GameObject& go = *m_Objects->Make<Vexel::GameObject>();
        go.SetName(name);
        Transform& transform = *m_Objects->Make<Transform>();
        transform.Reset();
        transform.SetLocalPosition(position);
        transform.SetLocalRotationSafe(EulerToQuaternion(eulerDegrees * kToRadians));
        Vexel::GameObject::AddComponentInternal(go, transform);
        for (Vexel::Component* component : components)
            Vexel::GameObject::AddComponentInternal(go, *component);
        go.AwakeFromLoad(kDidLoadFromDisk);
        transform.AwakeFromLoad(kDidLoadFromDisk);
        for (Vexel::Component* component : components)
            component->AwakeFromLoad(kDidLoadFromDisk);
        go.Activate();
        return go;
    }
    // A loaded camera looking down -z, clearing to black.
    Camera& LoadedCamera(const Vector3f& position)
    {
        Camera& camera = *m_Objects->Make<Camera>();
        camera.Reset();
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera.SetNear(0.5f);
        camera.SetFar(50.0f);
        LoadedObject("loaded camera", position, Vector3f(0.0f, 180.0f, 0.0f), {&camera});
        return camera;
    }
    // A loaded unit quad facing +z in one opaque colour.
    MeshRenderer& LoadedQuad(const Vector3f& position, const ColorRGBAf& color)
    {
        MeshFilter& filter = *m_Objects->Make<MeshFilter>();
        MeshRenderer& renderer = *m_Objects->Make<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(MaterialFromText(OpaqueColorShaderText(), color), 0);
        Vexel::GameObject& go = LoadedObject("loaded quad", position, Vector3f::zero, {&filter, &renderer});
        filter.SetSharedMesh(MakeQuadMesh(1.0f));
        EXPECT_EQ(&renderer, go.QueryComponent<MeshRenderer>());
        return renderer;
    }
};

TEST_P(LoadedSceneRenderingTest, ALoadedCameraDrawsFromWhereItsTransformMovedIt)
{
    MakeRenderer("quad", MakeQuadMesh(1.0f), MaterialFromText(OpaqueColorShaderText(), ColorRGBAf(1, 0, 0, 1)),
                 Vector3f::zero);
    Camera& camera = LoadedCamera(Vector3f(10, 0, 5));
    Transform& transform = CameraObjectModel::TransformOfCamera(camera);
    RenderFrame();
    EXPECT_EQ(Centre(), Pixel(0, 0, 0, 255));  // the quad is well to the side
    // Moved in front of the quad, then turned away from it, then back:
    // every frame is drawn from the pose of that frame.
    transform.SetPosition(Vector3f(0, 0, 5));
    RenderFrame();
    EXPECT_EQ(Centre(), Pixel(255, 0, 0, 255));
    transform.SetRotation(EulerToQuaternion(Vector3f(0, 0, 0)));
    RenderFrame();
    EXPECT_EQ(Centre(), Pixel(0, 0, 0, 255));
    transform.SetRotation(EulerToQuaternion(Vector3f(0.0f, 180.0f, 0.0f) * kToRadians));
    RenderFrame();
    EXPECT_EQ(Centre(), Pixel(255, 0, 0, 255));
    // Moving a parent moves the camera as well.
    Vexel::GameObject& rig = LoadedObject("rig", Vector3f::zero, Vector3f::zero, {});
    ASSERT_TRUE(transform.SetParent(&CameraObjectModel::TransformOf(rig), Transform::kWorldPositionStays));
    CameraObjectModel::TransformOf(rig).SetPosition(Vector3f(-10, 0, 0));
    RenderFrame();
    EXPECT_EQ(Centre(), Pixel(0, 0, 0, 255));
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(LoadedSceneRenderingTest, ALoadedRendererIsCulledAndDrawnWhereItsTransformMovedIt)
{
    MakeCamera("camera", Vector3f(0, 0, 5));
    MeshRenderer& renderer = LoadedQuad(Vector3f(10, 0, 0), ColorRGBAf(0, 1, 0, 1));
    Transform& transform = *renderer.GetGameObject().QueryComponent<Transform>();
    RenderFrame();
    EXPECT_EQ(Centre(), Pixel(0, 0, 0, 255));
    transform.SetPosition(Vector3f::zero);
    RenderFrame();
    EXPECT_EQ(Centre(), Pixel(0, 255, 0, 255));
    // Away again: nothing is left behind where it was.
    transform.SetPosition(Vector3f(0, 10, 0));
    RenderFrame();
    EXPECT_EQ(Centre(), Pixel(0, 0, 0, 255));
    EXPECT_TRUE(CheckNoGLErrors());
}

INSTANTIATE_TEST_SUITE_P(Devices, LoadedSceneRenderingTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
