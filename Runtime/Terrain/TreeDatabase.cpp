// The tree layer's prepared prototypes: each stored prototype's mesh, its
// own material copies for the mesh and the billboard texture, and the size
// figures of its mesh bounds.
#include <algorithm>
#include <cmath>
#include <string>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainLayers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Looks each material up by id instead of using the stored pointer, so one that has already been
// destroyed elsewhere is skipped. The lists keep their length: afterwards each slot holds null and
// id 0, ready to be filled again.
void DestroyTreeMaterials(std::vector<Vexel::Material*>& materials, std::vector<int>& ids)
{
    for (int id : ids)
        if (Object* material = Object::IDToPointerNoThreadCheck(id))
            DestroySingleObject(material);
    for (Vexel::Material*& material : materials)
        material = nullptr;
    ids.assign(materials.size(), 0);
}

// The copy in the slot and its id, the slot's old copy destroyed if it
// still exists.
void SetTreeMaterial(std::vector<Vexel::Material*>& materials, std::vector<int>& ids, size_t slot,
                     Vexel::Material* copy)
{
    if (ids.size() < materials.size())
        ids.resize(materials.size(), 0);
    if (Object* old = Object::IDToPointerNoThreadCheck(ids[slot]))
        DestroySingleObject(old);
    materials[slot] = copy;
    ids[slot] = copy != nullptr ? copy->GetInstanceID() : 0;
}
}

// Ownership of the material copies passes to the new object. The source's lists are emptied so
// that its destructor finds no ids and cannot destroy materials the new object now holds.
TreeDatabase::Prototype::Prototype(Prototype&& other) noexcept
    : prefab(other.prefab), mesh(other.mesh), halfOverCutoff(std::move(other.halfOverCutoff)),
      materials(std::move(other.materials)), materialColors(std::move(other.materialColors)),
      imposterMaterials(std::move(other.imposterMaterials)), materialIDs(std::move(other.materialIDs)),
      imposterMaterialIDs(std::move(other.imposterMaterialIDs)), treeHeight(other.treeHeight),
      treeVisibleHeight(other.treeVisibleHeight), treeWidth(other.treeWidth), treeAspectRatio(other.treeAspectRatio),
      bounds(other.bounds), bendFactor(other.bendFactor)
{
    other.materials.clear();
    other.imposterMaterials.clear();
    other.materialIDs.clear();
    other.imposterMaterialIDs.clear();
}

TreeDatabase::Prototype::~Prototype()
{
    DestroyTreeMaterials(materials, materialIDs);
    DestroyTreeMaterials(imposterMaterials, imposterMaterialIDs);
}

// Takes everything the renderers need from one prefab. Each early return comes before the material
// lists are touched, so a new prototype that fails here keeps them empty and its trees get no mesh
// renderers.
void TreeDatabase::Prototype::Set(PPtr<Vexel::GameObject> source, float bend, TerrainData& terrainData)
{
    prefab = source;
    Vexel::GameObject* object = source;
    if (object == nullptr)
    {
        ErrorStringObject(std::string("A tree couldn't be loaded because the prefab is missing.\nPlease select any "
                                      "instance of the ") +
                              terrainData.GetName() +
                              " asset in a scene and make it reference only tree prefabs that exist.",
                          &terrainData);
        return;
    }
    MeshFilter* filter = static_cast<MeshFilter*>(object->QueryComponentImplementation(MeshFilter::kClassID));
    Renderer* renderer = static_cast<Renderer*>(object->QueryComponentImplementation(Renderer::kClassID));
    Mesh* sharedMesh = filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
    const std::string name = object->GetName();
    if (sharedMesh == nullptr || renderer == nullptr)
    {
        DebugStringToFile(("The tree " + name + " couldn't be instanced because the prefab contains no valid mesh "
                                                "renderer")
                              .c_str(),
                          0, "", __LINE__, kLogModeWarning, LoggedInstanceID(object));
        return;
    }
    mesh = sharedMesh;
    const int count = renderer->GetMaterialCount();
    // All materials are checked before the old copies are destroyed, so a missing one leaves those
    // copies in place.
    for (int i = 0; i < count; ++i)
        if (static_cast<Vexel::Material*>(renderer->GetMaterial(i)) == nullptr)
        {
            DebugStringToFile(("The tree " + name + " couldn't be instanced because one of the materials is missing")
                                  .c_str(),
                              0, "", __LINE__, kLogModeWarning, LoggedInstanceID(object));
            return;
        }
    DestroyTreeMaterials(materials, materialIDs);
    DestroyTreeMaterials(imposterMaterials, imposterMaterialIDs);
    // The lists need their final length before the loop below, because SetMaterial ignores a slot
    // at or past materials.size().
    materials.assign(static_cast<size_t>(count), nullptr);
    imposterMaterials.assign(static_cast<size_t>(count), nullptr);
    materialIDs.assign(static_cast<size_t>(count), 0);
    imposterMaterialIDs.assign(static_cast<size_t>(count), 0);
    materialColors.assign(static_cast<size_t>(count), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    halfOverCutoff.assign(static_cast<size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i)
        if (!SetMaterial(i, renderer->GetMaterial(i)))
            DebugStringToFile(("The tree " + name +
                               " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not "
                               "work correctly.")
                                  .c_str(),
                              0, "", __LINE__, kLogModeWarning, LoggedInstanceID(object));

    bounds = sharedMesh->GetLocalAABB();
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    // With a mesh box of centre y 4 and extent y 5, the height is 10 and the visible height, the
    // top above the root, is 9; the remaining 1 lies below the root.
    treeHeight = 2.0f * e.y;
    treeVisibleHeight = c.y + e.y;
    // The width comes from the farthest reach of the box from the vertical axis through the root,
    // not from the box's own width: centre x 1 and extent x 3 reach to 4, giving 1.9 * 4 = 7.6 if
    // z reaches less.
    treeWidth = 1.9f * std::max(std::max(std::fabs(c.x - e.x), std::fabs(c.x + e.x)),
                                std::max(std::fabs(c.z - e.z), std::fabs(c.z + e.z)));
    treeAspectRatio = treeWidth / treeHeight;
    bendFactor = bend;
}

// False means that no billboard shader was found; the slot's colour, cutoff and copies have been
// set even then. A slot out of range or a null material changes nothing and returns true, so the
// caller prints no warning for it.
bool TreeDatabase::Prototype::SetMaterial(int slot, Vexel::Material* material)
{
    if (slot < 0 || slot >= static_cast<int>(materials.size()) || material == nullptr)
        return true;
    const size_t i = static_cast<size_t>(slot);
    const Facetry::FastPropertyName color("_Color");
    const Facetry::FastPropertyName cutoff("_Cutoff");
    materialColors[i] = material->HasProperty(color) ? material->GetColor(color) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Stored inverted: a cutoff of 0.25 gives 2, and TreeRenderer gets it back as 0.5 / 2 = 0.25.
    // Without the property, the 1 comes back as a cutoff of 0.5.
    halfOverCutoff[i] = material->HasProperty(cutoff) ? 0.5f / material->GetFloat(cutoff) : 1.0f;
    SetTreeMaterial(materials, materialIDs, i, Vexel::Material::CreateMaterial(*material, 13));
    SetTreeMaterial(imposterMaterials, imposterMaterialIDs, i, Vexel::Material::CreateMaterial(*material, 13));
    Shader* shader = imposterMaterials[i] != nullptr ? imposterMaterials[i]->GetShader() : nullptr;
    Shader* billboard = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    if (billboard == nullptr)
        return false;
    imposterMaterials[i]->SetShader(billboard);
    return true;
}

void TreeDatabase::RefreshPrototypes()
{
    // Clearing destroys the old material copies through the destructors. The new list lines up
    // index by index with m_TreePrototypes.
    m_Prototypes.clear();
    m_Prototypes.resize(m_TreePrototypes.size());
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
        m_Prototypes[i].Set(m_TreePrototypes[i].prefab, m_TreePrototypes[i].bendFactor, *m_TerrainData);
    // Sent last, so that users see finished prototypes; tree renderers made earlier still refer to
    // the copies destroyed above.
    m_TerrainData->UpdateUsers(TerrainData::FlushEverythingImmediately);
}
