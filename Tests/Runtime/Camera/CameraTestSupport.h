// The object model brought up for camera tests (the engine's classes
// include the camera classes) with the render manager created; usable
// beside a device fixture (it is owned, not inherited).
#pragma once

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/BaseClasses/SceneTestSupport.h"

// Whether the device renders into depth textures (camera depth textures,
// the pre-pass); tests of them are skipped elsewhere.
inline bool CanRenderDepthTextures()
{
    return gGraphicsCaps.hasRenderToDepthTexture && gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth];
}

class CameraObjectModel : public SceneTest
{
public:
    void Start()
    {
        SceneTest::SetUp();
        RenderManager::InitializeClass();
    }
    void Stop()
    {
        SceneTest::TearDown();
        RenderManager::CleanupClass();
    }
    void TestBody() override {}
    // Flares are made by the tests, not read from a scene.
    void RegisterTestClasses() override
    {
        SceneTest::RegisterTestClasses();
        RegisterCameraModuleOnlyClasses();
    }
    using SceneTest::TransformOf;
    using ObjectModelTest::persistentManager;

    template <class T>
    T* Make()
    {
        return NewObject<T>();
    }
    // An active game object with a transform and a reset camera.
    Camera& MakeCamera(const char* name, float depth = 0.0f)
    {
        Vexel::GameObject& go = MakeNode(name, nullptr, false);
        Camera& camera = *NewObject<Camera>();
        camera.Reset();
        camera.SetDepth(depth);
        go.AddComponentInternal(&camera);
        go.Activate();
        return camera;
    }
    // An active game object with a transform and a reset light of type.
    Light& MakeLight(const char* name, LightType type)
    {
        Vexel::GameObject& go = MakeNode(name, nullptr, false);
        Light& light = *NewObject<Light>();
        light.Reset();
        light.SetType(type);
        go.AddComponentInternal(&light);
        go.Activate();
        return light;
    }
    static Transform& TransformOfCamera(Camera& camera) { return TransformOf(camera.GetGameObject()); }
};
