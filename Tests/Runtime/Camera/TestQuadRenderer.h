// A renderer for render-loop tests: one square of side 2 around its origin
// in its local xy plane (no vertex colours), texture coordinates 0..1
// and the normal (0, 0, -1), drawn through the immediate mode; each draw is
// logged by name. Its visible node is built from a position and a scale;
// it may stand for another kind of renderer (a mesh, to be batched).
#pragma once

#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/GfxDevice/GfxDevice.h"

class TestQuadRenderer : public BaseRenderer
{
public:
    TestQuadRenderer(const char* name, std::vector<std::string>* log, RendererType type = kRendererIntermediate)
        : BaseRenderer(type), m_Name(name), m_Log(log)
    {
    }

    void Render(int subsetIndex, const ChannelAssigns&) override
    {
        if (m_Log != nullptr)
            m_Log->push_back(m_Name + ":" + std::to_string(subsetIndex));
        GfxDevice& device = GetGfxDevice();
        device.ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const float* c : corners)
        {
            device.ImmediateNormal(0, 0, -1);
            device.ImmediateTexCoordAll(0.5f * (c[0] + 1), 0.5f * (c[1] + 1), 0);
            device.ImmediateVertex(c[0], c[1], 0);
        }
        device.ImmediateEnd();
    }
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return static_cast<int>(materials.size()); }
    PPtr<Vexel::Material> GetMaterial(int index) const override { return materials[index]; }
    int GetDistanceSortPriority() const override { return priority; }

    void SetLayering(uint32_t word) { m_LayeringData = word; }
    // A property block of its own (not owned), with its hash.
    void SetCustomProperties(MaterialPropertyBlock* block)
    {
        m_CustomProperties = block;
        ComputeCustomPropertiesHash();
    }
    void SetLightmap(uint8_t index) { m_LightmapIndex = index; }

    // A visible node at position, scaled, with its world box.
    VisibleNode MakeNode(const Vector3f& position, float scale = 1.0f)
    {
        VisibleNode node;
        Matrix4x4f t, s;
        t.SetTranslate(position);
        s.SetScale(Vector3f(scale, scale, scale));
        t *= s;
        node.worldMatrix = t;
        node.worldAABB = AABB(position, Vector3f(scale, scale, 0.0f));
        node.invScale = 1.0f;
        node.transformType = scale == 1.0f ? kNoScaleTransform : kUniformScaleTransform;
        node.renderer = this;
        return node;
    }

    std::vector<Vexel::Material*> materials;
    int priority = 0;
    int m_Layer = 0;

private:
    std::string m_Name;
    std::vector<std::string>* m_Log;
};
