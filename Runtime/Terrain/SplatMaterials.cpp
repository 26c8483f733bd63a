// SplatMaterials: shader choice, the materials of the layer groups and of
// the base map.
#include "Runtime/Terrain/SplatMaterials.h"

#include <algorithm>
#include <string>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Builds and refreshes the materials for near and far terrain drawing each time they are asked
// for. Both public getters first resolve the shaders, from the template material or by name, then
// copy the splat database's textures into cached materials. Shaders, materials and template
// pointer form one shared state: a call with a different template throws the whole set away. The
// materials are owned here, so pointers handed out earlier die with a template change or with this
// object.
constexpr int kHideAndDontSave = 13;

// Null both when there is no script mapper and when the lookup finds nothing; LoadSplatShaders
// then moves on to its next fallback.
Shader* FindShaderByName(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// Takes the pointer by reference so that the owning member itself becomes null; the getters read
// null as "create it again".
void DestroyMaterial(Vexel::Material*& material)
{
    if (material != nullptr)
        DestroySingleObject(material);
    material = nullptr;
}
}

SplatMaterials::SplatMaterials(PPtr<TerrainData> terrainData) : m_TerrainData(terrainData) {}

SplatMaterials::~SplatMaterials() { Cleanup(); }

// Besides freeing the materials this forgets the shaders. The null base map shader is what carries
// the next LoadSplatShaders call past its early return.
void SplatMaterials::Cleanup()
{
    for (Vexel::Material*& material : m_Materials)
        DestroyMaterial(material);
    DestroyMaterial(m_BaseMapMaterial);
    m_BaseMapShader = nullptr;
    m_FirstPassShader = nullptr;
    m_AddPassShader = nullptr;
    m_Template = nullptr;
}

void SplatMaterials::LoadSplatShaders(Vexel::Material* templateMaterial)
{
    // The base map shader doubles as the mark that loading is done. If no shader could be found
    // for it, the next call searches again.
    if (m_BaseMapShader != nullptr && templateMaterial == m_Template)
        return;
    if (templateMaterial != m_Template)
    {
        // Cleanup has to come before the assignment, as it sets m_Template to null.
        Cleanup();
        m_Template = templateMaterial;
    }
    if (Shader* shader = templateMaterial != nullptr ? templateMaterial->GetShader() : nullptr)
    {
        // A dependency the template's shader does not name stays null, and each null pass is
        // filled on its own by the lookups below.
        m_FirstPassShader = shader;
        m_AddPassShader = shader->GetDependency("AddPassShader");
        m_BaseMapShader = shader->GetDependency("BaseMapShader");
    }
    if (m_BaseMapShader == nullptr)
        m_BaseMapShader = FindShaderByName("Diffuse");
    if (m_FirstPassShader == nullptr)
        m_FirstPassShader = FindShaderByName("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
    if (m_AddPassShader == nullptr)
        m_AddPassShader = FindShaderByName("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    if (m_FirstPassShader == nullptr || m_AddPassShader == nullptr)
    {
        // Static, so the message appears once per process however many terrains lack the shaders.
        // Both passes fall back to Diffuse, and drawing goes on with that.
        static bool reported = false;
        if (m_FirstPassShader == nullptr)
            m_FirstPassShader = FindShaderByName("Diffuse");
        if (m_AddPassShader == nullptr)
            m_AddPassShader = FindShaderByName("Diffuse");
        if (!reported)
            ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                        "shader in Graphics settings.");
        reported = true;
    }
}

// Fills one of a material's four texture slots from one layer. The slot indexes the name tables
// and must be 0 to 3; a layer past the database's depth, or no terrain data, clears the slot
// instead.
void SplatMaterials::SetupSplat(Vexel::Material& material, int slot, int layer, bool withNormalMaps)
{
    static const char* const kSplatNames[] = {"_Splat0", "_Splat1", "_Splat2", "_Splat3"};
    static const char* const kNormalNames[] = {"_Normal0", "_Normal1", "_Normal2", "_Normal3"};
    const Facetry::FastPropertyName splat(kSplatNames[slot]);
    const bool hasSplat = material.HasProperty(splat);
    const Facetry::FastPropertyName normal(kNormalNames[slot]);
    const bool hasNormal = withNormalMaps && material.HasProperty(normal);
    TerrainData* terrainData = m_TerrainData;
    SplatDatabase* splats = terrainData != nullptr ? &terrainData->GetSplatDatabase() : nullptr;
    if (splats != nullptr && layer < splats->GetDepth())
    {
        const SplatPrototype& prototype = splats->m_Splats[layer];
        if (hasSplat)
        {
            const Vector3f size = terrainData->GetHeightmap().GetSize();
            // The scale is the number of repeats across the terrain, with tileSize.y measured
            // along z: 600 units with a tile size of 15 give 40 repeats.
            const Vector2f scale(size.x / prototype.tileSize.x, size.z / prototype.tileSize.y);
            // The offset comes out in tiles: with those 40 repeats, a tileOffset of 3 units gives
            // 40 * 3 / 600 = 0.2.
            const Vector2f offset(scale.x * prototype.tileOffset.x / size.x, scale.y * prototype.tileOffset.y / size.z);
            material.SetTexture(splat, prototype.texture);
            material.SetTextureScale(splat, scale);
            material.SetTextureOffset(splat, offset);
        }
        if (hasNormal)
            material.SetTexture(normal, prototype.normalMap);
        return;
    }
    if (hasSplat)
        material.SetTexture(splat, nullptr);
    if (hasNormal)
        material.SetTexture(normal, nullptr);
}

// Walks the layers and sets up a material whenever a new group of four begins. Five layers use
// groups 0 and 1, layer 4 landing in slot 0 of the second, and count becomes 2. Only the first
// count entries of the returned array are current; the array stays owned here.
Vexel::Material* const* SplatMaterials::GetMaterials(Vexel::Material* templateMaterial, int& count)
{
    LoadSplatShaders(templateMaterial);
    TerrainData* terrainData = m_TerrainData;
    SplatDatabase* splats = terrainData != nullptr ? &terrainData->GetSplatDatabase() : nullptr;
    const int layers = splats != nullptr ? splats->GetDepth() : 0;
    // Groups past the material array are not drawn.
    const int drawnLayers = std::min(std::max(layers, 1), kMaxMaterials * 4);
    const Facetry::FastPropertyName mainTex("_MainTex");
    const Facetry::FastPropertyName control("_Control");
    int lastGroup = -1;
    for (int i = 0; i < drawnLayers; ++i)
    {
        const int g = i / 4;
        Vexel::Material*& material = m_Materials[g];
        if (g != lastGroup)
        {
            if (material == nullptr)
            {
                Shader* shader = g == 0 ? m_FirstPassShader : m_AddPassShader;
                material = Vexel::Material::CreateMaterial(shader, kHideAndDontSave);
                if (material == nullptr)
                    break;
                // Each later group gets a higher queue number than its shader asks for, so that
                // the added passes sort after the first one.
                material->SetCustomRenderQueue(material->GetActualRenderQueue() + g);
            }
            if (templateMaterial != nullptr)
            {
                // Copied before the textures are set, so that the terrain's own textures win over
                // those of the template.
                material->CopyPropertiesFromMaterial(*templateMaterial);
                material->SetShaderKeywords(templateMaterial->GetShaderKeywords());
            }
            if (material->HasProperty(mainTex) && splats != nullptr)
                material->SetTexture(mainTex, splats->GetBasemap());
            // Set before the tag check, so a material whose shader does not take four splats still
            // counts. It is then the last one, showing the base map if it has _MainTex.
            lastGroup = g;
            if (material->GetTag("SplatCount", false, "") != "4")
                break;
            // The group test matters only with no layers at all: group 0 is still set up, but
            // without an alpha map.
            if (material->HasProperty(control))
                material->SetTexture(control, g < layers && splats != nullptr ? splats->GetAlphaTexture(g) : nullptr);
        }
        SetupSplat(*material, i - 4 * g, i, true);
    }
    count = lastGroup + 1;
    return m_Materials;
}

Vexel::Material* SplatMaterials::GetSplatBaseMaterial(Vexel::Material* templateMaterial)
{
    LoadSplatShaders(templateMaterial);
    TerrainData* terrainData = m_TerrainData;
    Texture2D* basemap = terrainData != nullptr ? terrainData->GetSplatDatabase().GetBasemap() : nullptr;
    const Facetry::FastPropertyName mainTex("_MainTex");
    // A material that has lost its base map texture is rebuilt, so that it picks up the current
    // one below.
    if (m_BaseMapMaterial != nullptr && m_BaseMapMaterial->GetTexture(mainTex) == nullptr)
        DestroyMaterial(m_BaseMapMaterial);
    if (m_BaseMapMaterial == nullptr)
    {
        m_BaseMapMaterial = Vexel::Material::CreateMaterial(m_BaseMapShader, kHideAndDontSave);
        if (m_BaseMapMaterial == nullptr)
            return nullptr;
        m_BaseMapMaterial->SetTexture(mainTex, basemap);
    }
    if (templateMaterial != nullptr)
    {
        m_BaseMapMaterial->CopyPropertiesFromMaterial(*templateMaterial);
        m_BaseMapMaterial->SetShaderKeywords(templateMaterial->GetShaderKeywords());
        // The copy may have replaced _MainTex with the template's texture, so the base map is put
        // back.
        m_BaseMapMaterial->SetTexture(mainTex, basemap);
    }
    return m_BaseMapMaterial;
}
