// Terrain colliders: the height map's samples handed to the kit as a height
// field, scaled to the terrain's size.
#include "Runtime/Dynamics/TerrainCollider.h"

#include <cmath>
#include <string>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Utilities/LogAssert.h"

void TerrainCollider::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kTerrainChanged, &OnTerrainChanged, kMessageParamInt);
}

void TerrainCollider::OnTerrainChanged(void* receiver, int, MessageData& data)
{
    TerrainCollider& self = *static_cast<TerrainCollider*>(static_cast<Object*>(receiver));
    const int flags = data.GetInt();
    if (flags == TerrainData::WillBeDestroyed)
    {
        self.Cleanup();
        return;
    }
    // The shape holds a copy of the samples: new heights need a new shape.
    if ((flags & TerrainData::Heightmap) != 0 && self.GetShape() != nullptr)
        self.ReCreate();
}

void TerrainCollider::SetTerrainData(PPtr<TerrainData> terrainData)
{
    if (terrainData.GetInstanceID() == m_TerrainData.GetInstanceID())
        return;
    m_TerrainData = terrainData;
    Create(nullptr);
}

bool TerrainCollider::FillShapeDesc(PhysicsKit::ShapeDesc& desc)
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return false;
    const Heightmap& heightmap = data->GetHeightmap();
    // A height map cleared for damage (or never filled) collides with
    // nothing, as it draws nothing.
    if (heightmap.GetWidth() < 2 || heightmap.GetHeight() < 2)
        return false;
    const Vector3f& scale = heightmap.GetScale();
    const bool usableScale = std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z) &&
                             scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f;
    const size_t samples = static_cast<size_t>(heightmap.GetWidth()) * static_cast<size_t>(heightmap.GetHeight());
    if (!usableScale || heightmap.m_Heights.size() != samples)
    {
        ErrorStringObject("The terrain data's height map " +
                              std::string(usableScale ? "holds the wrong number of samples"
                                                      : "has a scale that is not finite and positive") +
                              "; the terrain collider has no shape.",
                          this);
        return false;
    }
    // Samples are stored x-major (x · height + y): rows along x, columns
    // along z, as the kit's grid.
    PhysicsKit::HeightFieldDesc field;
    field.nbRows = static_cast<uint32_t>(heightmap.GetWidth());
    field.nbColumns = static_cast<uint32_t>(heightmap.GetHeight());
    field.samples = heightmap.m_Heights;
    desc.heightField = PhysicsKit::CreateHeightField(field);
    if (desc.heightField == nullptr)
        return false;
    desc.type = PhysicsKit::kShapeHeightField;
    desc.heightScale = scale.y / Heightmap::kMaxHeight;
    desc.rowScale = scale.x;
    desc.columnScale = scale.z;
    return true;
}

void TerrainCollider::GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const
{
    const Transform* transform = GetTransformPtr();
    position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}
