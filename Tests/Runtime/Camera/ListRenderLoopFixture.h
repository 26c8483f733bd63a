// Render-loop tests over a list drawn straight through one loop on an
// OpenGL ES device: a camera looking down +z from the origin onto the back
// buffer, a context and cull results the test fills with entries of test
// quads and with directional lights, and a camera renderable that logs
// its turn.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Camera/RenderLoopDeviceFixture.h"
#include "Tests/Runtime/Camera/TestQuadRenderer.h"

// A camera renderable that logs its turn, and whether it came inside a
// render loop.
class RecordingRenderable : public Renderable
{
public:
    explicit RecordingRenderable(std::vector<std::string>* log) : m_Log(log) {}
    void RenderRenderable(CullResults&) override
    {
        m_Log->push_back(std::string("renderable") + (IsInsideRenderLoop() ? " inside" : ""));
    }

private:
    std::vector<std::string>* m_Log;
};

class ListRenderLoopTest : public RenderLoopDeviceTest
{
protected:
    void SetUp() override
    {
        RenderLoopDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Camera = &m_Objects.MakeCamera("camera");
        m_Camera->SetClearFlags(kCameraClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        GetRenderManager().SetCurrentCamera(m_Camera);
        RenderTexture::SetActive(nullptr);
        Device().SetProjectionMatrix(m_Camera->GetProjectionMatrix());
        const float black[4] = {0, 0, 0, 0};
        Device().SetAmbient(black);
        SetDefaultStates();
        m_Context.camera = m_Camera;
        m_Context.cullResults = &m_Cull;
        m_Context.worldToCamera = m_Camera->GetWorldToCameraMatrix();
        m_Context.renderQueueStart = 0;
        m_Context.renderQueueEnd = 5000;
        m_Cull.nodes.reserve(16);
    }

    // A node of the renderer drawn by the loop with its first material, at
    // the queue, lit by the lights of the active list given.
    void AddEntry(TestQuadRenderer& renderer, const Vector3f& position, float scale, int queue,
                  std::vector<uint32_t> lights = {})
    {
        m_Cull.nodes.push_back(renderer.MakeNode(position, scale));
        if (m_Cull.forwardLightOffsets.empty())
            m_Cull.forwardLightOffsets.push_back(0);
        for (uint32_t light : lights)
            m_Cull.forwardLightIndices.push_back(light);
        m_Cull.forwardLightOffsets.push_back(static_cast<uint32_t>(m_Cull.forwardLightIndices.size()));
        const VisibleNode& node = m_Cull.nodes.back();
        Vexel::Material* material = renderer.materials[0];
        RenderObjectData entry{};
        entry.material = material;
        entry.queueIndex = static_cast<int16_t>(queue);
        entry.subShaderIndex = -1;
        entry.lightmapIndex = 255;
        const Vector3f d = position - m_Camera->GetPosition();
        entry.distance = -(d.x * d.x + d.y * d.y + d.z * d.z);
        entry.visibleNode = &node;
        entry.shader = material->GetShader();
        m_Objects_.push_back(entry);
    }
    // Forgets the entries and their nodes; the nodes keep their room, so
    // that the entries added next keep pointing at theirs.
    void ClearEntries()
    {
        m_Cull.nodes.resize_uninitialized(0);
        m_Cull.forwardLightOffsets.resize_uninitialized(0);
        m_Cull.forwardLightIndices.resize_uninitialized(0);
        m_Objects_.resize_uninitialized(0);
    }
    Light& AddDirectionalLight(float angleDegrees)
    {
        Light& light = m_Objects.MakeLight("sun", kLightDirectional);
        CameraObjectModel::TransformOf(light.GetGameObject())
            .SetRotation(EulerToQuaternion(Vector3f(0, angleDegrees * 3.1415927f / 180.0f, 0)));
        ActiveLight active;
        active.light = &light;
        active.lightInstanceID = light.GetInstanceID();
        active.lightType = kLightDirectional;
        m_Cull.activeLights.lights.push_back(active);
        return light;
    }

    Camera* m_Camera = nullptr;
    CullResults m_Cull;
    RenderLoopContext m_Context;
    RenderObjectDataContainer m_Objects_{kMemTempAlloc};
};

// One row of a render state's equality table: the state made as `variant`
// compared with the one made as variant 0.
struct StateVariantCase
{
    int variant;
    bool equal;
};

template <class Make, size_t N>
void ExpectVariantEquality(const Make& make, const StateVariantCase (&cases)[N])
{
    const auto reference = make(0);
    for (const StateVariantCase& c : cases)
        EXPECT_EQ(make(c.variant) == reference, c.equal) << "variant " << c.variant;
}
