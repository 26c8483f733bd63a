// LightManager: the intrusive list of the lights that are enabled on
// active game objects; light culling walks it each frame. For every object
// the forward loop draws it ranks the object's active lights and splits
// them into one main directional light, per-pixel additive lights, up to
// four vertex lights and spherical harmonics, and loads them into the
// built-in shader values before the object's passes.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Color.h"

class BuiltinShaderParamValues;
class Light;
struct ActiveLight;
struct ActiveLights;
struct VisibleNode;

// One object's lights; the light pointers follow the block in its buffer
// (the additive lights, then the vertex lights).
struct alignas(8) ForwardLightsBlock
{
    float sh[9][3];
    const ActiveLight* mainLight;
    int addLightCount;
    int vertexLightCount;
    float lastAddLightBlend;
    float lastVertexLightBlend;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
};

class LightManager
{
public:
    void AddLight(Light* light);
    void RemoveLight(Light* light);
    Light* GetFirstLight() const { return m_First; }
    int GetLightCount() const { return m_Count; }

    static void FindForwardLightsForObject(dynamic_array<uint8_t>& dest, const uint32_t* lightIndices,
                                           uint32_t lightCount, const ActiveLights& activeLights,
                                           const VisibleNode& node, bool lightmappedObject, bool dualLightmapsMode,
                                           bool useVertexLightsOnly, int maxAutoAddLights,
                                           bool disableAddLights, const ColorRGBAf& ambient);
    // An int count n followed by the n most important light pointers.
    static void FindVertexLightsForObject(dynamic_array<uint8_t>& dest, const uint32_t* lightIndices,
                                          uint32_t lightCount, const ActiveLights& activeLights,
                                          const VisibleNode& node);
    // Listed lights of the type whose culling mask has the layer's bit.
    std::vector<Light*> GetLights(int type, int layer) const;
    static void SetupForwardBaseLights(const ForwardLightsBlock& lights);
    static void SetupForwardAddLight(const Light* light, float blend);
    static void SetupVertexLights(int lightCount, const ActiveLight* const* lights);

private:
    Light* m_First = nullptr;
    Light* m_Last = nullptr;
    int m_Count = 0;
};

LightManager& GetLightManager();

// The nine spherical-harmonics coefficients as the seven shader vectors.
void SetSHConstants(const float sh[9][3], BuiltinShaderParamValues& values);
