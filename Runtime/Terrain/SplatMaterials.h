// SplatMaterials: the materials one terrain renderer draws its patches
// with. Near patches take one material per group of four layers (the first
// group with the first-pass shader, the others added on top), far patches
// one material showing the baked base map.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

class Shader;
class TerrainData;
namespace Vexel
{
class Material;
}

class SplatMaterials
{
public:
    static constexpr int kMaxMaterials = 32;

    explicit SplatMaterials(PPtr<TerrainData> terrainData);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    void Cleanup();
    Vexel::Material* const* GetMaterials(Vexel::Material* templateMaterial, int& count);
    Vexel::Material* GetSplatBaseMaterial(Vexel::Material* templateMaterial);

    Shader* GetFirstPassShader() const { return m_FirstPassShader; }
    Shader* GetAddPassShader() const { return m_AddPassShader; }
    Shader* GetBaseMapShader() const { return m_BaseMapShader; }

private:
    void LoadSplatShaders(Vexel::Material* templateMaterial);
    void SetupSplat(Vexel::Material& material, int slot, int layer, bool withNormalMaps);

    PPtr<TerrainData> m_TerrainData;
    Shader* m_BaseMapShader = nullptr;
    Shader* m_FirstPassShader = nullptr;
    Shader* m_AddPassShader = nullptr;
    Vexel::Material* m_Materials[kMaxMaterials] = {};
    Vexel::Material* m_BaseMapMaterial = nullptr;
    Vexel::Material* m_Template = nullptr;
};
