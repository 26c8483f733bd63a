// The detail renderer: patch caches per render mode, the distance and view
// tests, and the per-draw values the detail shaders read.
#include "Runtime/Terrain/DetailRenderer.h"

#include <algorithm>
#include <cmath>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ComponentHelpers.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The position in this list is the render mode, and the same number selects the material and the
// patch cache. The billboard shader has to stay first, because Render tests material 0 for
// billboard support.
const char* const kDetailShaderNames[DetailRenderer::kRenderModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass"};

// Gives the zero vector for a very short input instead of dividing by a length near zero.
Vector3f DetailNormalizeSafe(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f::zero;
}

void DestroyPatchMesh(DetailPatchRender& patch)
{
    if (patch.mesh != nullptr)
        DestroySingleObject(patch.mesh);
    // Cleared so that a second call on the same entry does nothing.
    patch.mesh = nullptr;
}
}

// Makes one material per render mode, with Diffuse standing in for a detail shader that is not
// found. The error is reported once after the loop, however many shaders were replaced.
DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_TerrainData(terrainData), m_LightmapIndex(lightmapIndex), m_Position(position)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    bool replaced = false;
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        Shader* shader = mapper != nullptr ? mapper->FindShader(kDetailShaderNames[mode]) : nullptr;
        if (shader == nullptr)
        {
            shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
            replaced = true;
        }
        m_Materials[mode] = Vexel::Material::CreateMaterial(shader, 13);
        if (m_Materials[mode] != nullptr)
            m_Materials[mode]->SetFloat(Facetry::FastPropertyName("_Cutoff"), 0.375f);
    }
    if (replaced)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                    "in Graphics settings.");
}

DetailRenderer::~DetailRenderer()
{
    Cleanup();
    for (std::map<int, DetailPatchRender>& cache : m_Patches)
        cache.clear();
}

// Destroys the materials and meshes but keeps the cache entries. Clearing inited makes
// GrabCachedPatch build the mesh again if an entry is asked for later.
void DetailRenderer::Cleanup()
{
    for (Vexel::Material*& material : m_Materials)
    {
        if (material != nullptr)
            DestroySingleObject(material);
        material = nullptr;
    }
    for (std::map<int, DetailPatchRender>& cache : m_Patches)
        for (auto& entry : cache)
        {
            DestroyPatchMesh(entry.second);
            entry.second.inited = false;
        }
}

// Drops the entries along with their meshes, so the next Render builds what it needs with the
// current data and density.
void DetailRenderer::ReloadAllDetails()
{
    for (std::map<int, DetailPatchRender>& cache : m_Patches)
    {
        for (auto& entry : cache)
            DestroyPatchMesh(entry.second);
        cache.clear();
    }
}

// Drops only the patches that the database reports as dirty, in all render modes. The flags are
// read here and not cleared.
void DetailRenderer::ReloadDirtyDetails()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    DetailDatabase& details = data->GetDetailDatabase();
    for (std::map<int, DetailPatchRender>& cache : m_Patches)
        for (auto it = cache.begin(); it != cache.end();)
        {
            if (details.IsPatchDirty(it->second.x, it->second.y))
            {
                DestroyPatchMesh(it->second);
                // erase returns the next entry; the old iterator is invalid after it, so the loop
                // advances in only one of the two branches.
                it = cache.erase(it);
            }
            else
                ++it;
        }
}

// Finds or creates the entry for a patch and builds its mesh on first use. The density matters
// only at that moment: an entry already built is returned as it is.
DetailPatchRender& DetailRenderer::GrabCachedPatch(int x, int y, int renderMode, float density)
{
    TerrainData* data = m_TerrainData;
    const int patchCount = data != nullptr ? data->GetDetailDatabase().m_PatchCount : 0;
    DetailPatchRender& patch = m_Patches[renderMode][x + y * patchCount];
    if (!patch.inited)
    {
        patch.mesh = data != nullptr
                         ? data->GetDetailDatabase().BuildMesh(x, y, m_TerrainSize, renderMode, density)
                         : nullptr;
        // A patch without instances in this mode is remembered too, so BuildMesh is not called for
        // it again on each frame.
        patch.isMeshNull = patch.mesh == nullptr;
        patch.x = x;
        patch.y = y;
        patch.inited = true;
    }
    // This stamp keeps the entry alive when Render removes unused patches.
    patch.lastUsed = m_RenderCount;
    return patch;
}

// Brings the prototypes up to date, chooses and builds patches, tests their visibility, then
// submits one renderer per visible patch and mode. With collectPatches only the patches near the
// camera are visited, and unused ones are removed at the end.
void DetailRenderer::Render(Camera* camera, float viewDistance, int layer, float detailDensity, bool collectPatches)
{
    // Written so that NaN fails the comparison and becomes 0.
    detailDensity = detailDensity > 0.0f ? std::min(detailDensity, 1.0f) : 0.0f;
    TerrainData* data = m_TerrainData;
    if (camera == nullptr || data == nullptr)
        return;
    DetailDatabase& details = data->GetDetailDatabase();
    // The waves move only while the world is playing; otherwise the details are drawn with the
    // last wave time.
    if (IsWorldPlaying())
        m_WaveTime += GetTimeManager().GetDeltaTime() * details.m_WavingGrassStrength * 0.05f;
    // Raised before any patch is fetched, so that stamps from this call differ from older ones.
    ++m_RenderCount;
    // GrabCachedPatch hands this size to BuildMesh, so it has to be set before the first visit.
    m_TerrainSize = data->GetHeightmap().GetSize();

    const int pc = details.m_PatchCount;
    if (pc <= 0)
        return;
    // Comes before the atlas is read and before patches are built; both depend on the refreshed
    // prototypes.
    details.UpdateDetailPrototypesIfDirty();
    const Facetry::FastPropertyName mainTex("_MainTex");
    for (Vexel::Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(mainTex))
            material->SetTexture(mainTex, details.GetAtlasTexture());

    // The details face a camera's transform: without one they are not drawn.
    Transform* cameraTransform = GetTransformOf(*camera);
    if (cameraTransform == nullptr)
        return;
    // The camera relative to the terrain, the space in which the patch meshes and their bounds are
    // stored.
    const Vector3f r = cameraTransform->GetPosition() - m_Position;
    // A flat or zero-sized terrain has no patch width to divide by.
    const float sizeX = m_TerrainSize.x > 0.0f ? m_TerrainSize.x : 1.0f;
    const float sizeZ = m_TerrainSize.z > 0.0f ? m_TerrainSize.z : 1.0f;
    // Limits a patch coordinate to the grid before converting it, so that NaN and huge values
    // never reach the integer cast. With 16 patches, -3 gives 0, 4.7 gives 4 and 20 gives 15.
    auto clampPatch = [pc](float v) {
        if (!(v > 0.0f))
            return 0;
        return v >= static_cast<float>(pc - 1) ? pc - 1 : static_cast<int>(v);
    };
    const float cx = std::floor(r.x * pc / sizeX + 0.5f);
    const float cz = std::floor(r.z * pc / sizeZ + 0.5f);
    // Rounded up with one patch to spare. On a terrain 1000 wide with 16 patches, a distance of 80
    // gives ceil(1.28) + 1 = 3; a camera at x = 500 has cx = 8, so patches 5 to 11 are considered.
    const float rx = std::ceil(viewDistance * pc / sizeX) + 1.0f;
    const float rz = std::ceil(viewDistance * pc / sizeZ) + 1.0f;
    const int minX = clampPatch(cx - rx), maxX = clampPatch(cx + rx);
    const int minZ = clampPatch(cz - rz), maxZ = clampPatch(cz + rz);

    Plane planes[6];
    ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), planes);
    const Shader* billboardShader = m_Materials[0] != nullptr ? m_Materials[0]->GetShader() : nullptr;
    const bool billboardSupported = billboardShader != nullptr && billboardShader->IsSupported();
    const float maxDistanceSqr = viewDistance * viewDistance;

    // Fetches the patch in each usable mode and records whether it should be drawn. Empty patches
    // return early and get no cache entry. Mode 0 is left out when the billboard shader is not
    // supported.
    auto visit = [&](int x, int z, bool outside) {
        if (details.IsPatchEmpty(x, z))
            return;
        for (int mode = billboardSupported ? 0 : 1; mode < kRenderModeCount; ++mode)
        {
            DetailPatchRender& patch = GrabCachedPatch(x, z, mode, detailDensity);
            bool visible = !outside && !patch.isMeshNull && patch.mesh != nullptr;
            if (visible)
            {
                const AABB bounds = patch.mesh->GetLocalAABB();
                // The distance is measured in terrain space, where r and the bounds both lie; the
                // frustum planes are in world space, so the box is moved by the terrain position
                // for that test.
                visible = CalculateSqrDistance(r, bounds) <= maxDistanceSqr &&
                          IntersectAABBFrustumFull(AABB(bounds.m_Center + m_Position, bounds.m_Extent), planes);
            }
            patch.isCulledVisible = visible;
        }
    };
    if (collectPatches)
    {
        for (int z = minZ; z <= maxZ; ++z)
            for (int x = minX; x <= maxX; ++x)
                visit(x, z, false);
    }
    else
    {
        // The whole grid is visited, so each patch with stored counts is built and stamped;
        // outside merely turns visibility off without the bounds tests.
        for (int z = 0; z < pc; ++z)
            for (int x = 0; x < pc; ++x)
                visit(x, z, x > maxX || z > maxZ);
    }

    // The billboards face the camera but stay upright.
    const Vector3f localUp = cameraTransform->InverseTransformDirection(Vector3f(0.0f, 1.0f, 0.0f));
    // World up with its part along the view direction removed, so the result lies in the camera's
    // own plane. Looking straight down leaves nothing, and both up and right become zero.
    const Vector3f up = DetailNormalizeSafe(cameraTransform->TransformDirection(Vector3f(localUp.x, localUp.y, 0.0f)));
    const Vector3f forward = cameraTransform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f right = DetailNormalizeSafe(Cross(up, forward));
    // A view distance of zero would divide by zero here.
    const float inverseSqr = maxDistanceSqr > 0.0f ? 1.0f / maxDistanceSqr : 0.0f;

    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        // Made anew for each mode because the wave amount differs: it is 0 for the vertex-lit
        // mode.
        MaterialPropertyBlock block;
        block.AddPropertyFloat(Facetry::FastPropertyName("_maxDistanceSqr"), maxDistanceSqr);
        // Given relative to the terrain, like the vertices, with the inverse squared distance in
        // w.
        block.AddPropertyVector(Facetry::FastPropertyName("_CameraPosition"), Vector4f(r.x, r.y, r.z, inverseSqr));
        block.AddPropertyVector(Facetry::FastPropertyName("_WaveAndDistance"),
                                Vector4f(m_WaveTime, details.m_WavingGrassSpeed * 0.4f,
                                         mode == DetailDatabase::kVertexLit ? 0.0f
                                                                            : details.m_WavingGrassAmount * 6.0f,
                                         maxDistanceSqr));
        block.AddPropertyColor(Facetry::FastPropertyName("_WavingTint"), details.m_WavingGrassTint);
        block.AddPropertyVector(Facetry::FastPropertyName("_CameraRight"), Vector4f(right.x, right.y, right.z, 0.0f));
        block.AddPropertyVector(Facetry::FastPropertyName("_CameraUp"), Vector4f(up.x, up.y, up.z, 0.0f));
        for (auto& entry : m_Patches[mode])
        {
            DetailPatchRender& patch = entry.second;
            if (!patch.isCulledVisible || patch.mesh == nullptr)
                continue;
            MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
                matrix, patch.mesh, PPtr<Vexel::Material>(m_Materials[mode]), layer, false, true, 0, camera);
            if (renderer == nullptr)
                continue;
            // The values are set on each renderer separately, since the three modes do not share
            // them.
            renderer->GetPropertyBlock() = block;
            renderer->UseOwnPropertyBlock();
            renderer->SetLightmapIndexIntNoDirty(m_LightmapIndex);
        }
    }

    if (collectPatches)
        for (std::map<int, DetailPatchRender>& cache : m_Patches)
            for (auto it = cache.begin(); it != cache.end();)
            {
                // Entries that were not fetched in this call still carry an older stamp and are
                // removed with their meshes.
                if (it->second.lastUsed < m_RenderCount)
                {
                    DestroyPatchMesh(it->second);
                    it = cache.erase(it);
                }
                else
                    ++it;
            }
}
