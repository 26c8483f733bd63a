// Terrain colliders: the height map's samples handed to the kit as a height
// field, scaled to the terrain's size, and the trees as static capsules.
#include "Runtime/Dynamics/TerrainCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Utilities/LogAssert.h"

// The scene owns the tree actors and m_TreeActors holds only plain pointers to them, so they have
// to be given back here; letting the vector go would leave them standing in the scene.
TerrainCollider::~TerrainCollider() { ReleaseTrees(); }

// Trees and the place on the height map's list both depend on the base class having made a shape.
// Without one the method ends early, so a terrain whose FillShapeDesc fails gets no new trees
// either.
void TerrainCollider::Create(Rigidbody* ignoreRigidbody)
{
    Collider::Create(ignoreRigidbody);
    if (GetShape() == nullptr)
        return;
    // Being on the list lets the height map call RecreateFromHeightmap, which leads back here with
    // no body to ignore.
    if (TerrainData* data = m_TerrainData)
        data->GetHeightmap().AddTerrainCollider(m_HeightmapNode);
    if (m_CreateTreeColliders && IsWorldPlaying())
        CreateTrees();
}

// OnTerrainChanged relies on this when the terrain data is about to go: the node has to be off the
// height map's list before the height map itself is destroyed.
void TerrainCollider::Cleanup()
{
    Collider::Cleanup();
    ReleaseTrees();
    m_HeightmapNode.RemoveFromList();
}

// Without a scene there is nothing to give the actors back to, and only the pointers are dropped.
// Since the vector ends up empty, the destructor may run this again after Cleanup without
// releasing an actor twice.
void TerrainCollider::ReleaseTrees()
{
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene != nullptr)
        for (PhysicsKit::Actor* actor : m_TreeActors)
            scene->releaseActor(*actor);
    m_TreeActors.clear();
}

// Starts by releasing the trees of an earlier call, so calling it again replaces them instead of
// doubling them.
void TerrainCollider::CreateTrees()
{
    ReleaseTrees();
    TerrainData* data = m_TerrainData;
    PhysicsKit::Scene* scene = GetDynamicsScene();
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (data == nullptr || scene == nullptr || gameObject == nullptr)
        return;
    const TreeDatabase& trees = data->GetTreeDatabase();
    const Transform* transform = GetTransformPtr();
    const Vector3f origin = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    // Tree positions are fractions of this size: with a size of (2000, 600, 2000), a tree at
    // (0.25, 0.1, 0.5) stands at (500, 60, 1000) from the origin.
    const Vector3f size = data->GetHeightmap().GetSize();

    // One description serves all the trees. Material and user data stay the same, while radius,
    // height and layer are overwritten for each tree before the copy into its actor.
    PhysicsKit::ShapeDesc capsule;
    capsule.type = PhysicsKit::kShapeCapsule;
    capsule.radius = 1.0f;
    capsule.height = 1.0f;
    capsule.materialIndex = GetMaterialIndex();
    capsule.userData = static_cast<Collider*>(this);
    PhysicsKit::ActorDesc actor;
    const int mask = gameObject->GetSupportedMessages();
    // Bit 0 wins over bit 1: a mask of 3 gives group 2, a mask of 2 gives 1, and a mask of 4 gives
    // 0.
    actor.group = (mask & 1) != 0 ? 2 : (mask & 2) != 0 ? 1 : 0;

    bool reportedDamage = false;
    for (const TreeInstance& tree : trees.m_TreeInstances)
    {
        // A tree that names no prototype is passed over without a message. The sign is tested
        // before the cast to an unsigned type.
        if (tree.index < 0 || static_cast<size_t>(tree.index) >= trees.m_TreePrototypes.size())
            continue;
        Vexel::GameObject* prefab = trees.m_TreePrototypes[static_cast<size_t>(tree.index)].prefab;
        const CapsuleCollider* prefabCapsule = prefab != nullptr ? prefab->QueryComponent<CapsuleCollider>() : nullptr;
        if (prefabCapsule == nullptr)
            continue;
        // A mirrored tree still gets a positive width: a scale of -2 and a radius of 0.5 give 1.
        // The centre offset below keeps the sign, so it does flip with the tree.
        const float width = std::fabs(tree.widthScale) * prefabCapsule->GetRadius();
        const Vector3f& centre = prefabCapsule->GetCenter();
        const Vector3f position = origin + Scale(tree.position, size) +
                                  Vector3f(centre.x * tree.widthScale, centre.y * tree.heightScale,
                                           centre.z * tree.widthScale);
        // One damaged tree from data is left out; its neighbours still
        // stand.
        if (!std::isfinite(width) || !std::isfinite(prefabCapsule->GetHeight() * tree.heightScale) ||
            !IsFiniteVector3(position))
        {
            // One message per call is enough, however many trees are damaged.
            if (!reportedDamage)
                ErrorStringObject("A tree instance with a position or scale that is not finite gets no collider.",
                                  this);
            reportedDamage = true;
            continue;
        }
        capsule.radius = std::max(1e-5f, width);
        // The kit's height leaves out the two round caps. A height of 10 with a width of 1 gives
        // 8; a height of 2 with a width of 1.5 would give -1, and is raised to 1e-5, which is
        // nearly a sphere.
        capsule.height =
            std::max(1e-5f, std::max(1e-5f, std::fabs(prefabCapsule->GetHeight() * tree.heightScale)) - 2.0f * width);
        // The layer comes from the tree's prefab, not from the terrain's object.
        capsule.group = static_cast<uint16_t>(prefab->GetLayer());
        actor.shapes.assign(1, capsule);
        // Upright whatever the prefab capsule's axis.
        actor.globalPose.position = ToKit(position);
        actor.globalPose.rotation = ToKit(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        PhysicsKit::Actor* made = scene->createActor(actor);
        if (made == nullptr)
        {
            // All or nothing: when the kit refuses one actor, the trees already made are released
            // too, and the terrain keeps only its height field.
            ErrorStringObject("Could not create tree colliders. Maybe there are more Trees then the physics kit can handle?",
                              this);
            ReleaseTrees();
            return;
        }
        m_TreeActors.push_back(made);
    }
}

void TerrainCollider::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kTerrainChanged, &OnTerrainChanged, kMessageParamInt);
}

void TerrainCollider::OnTerrainChanged(void* receiver, int, MessageData& data)
{
    TerrainCollider& self = *static_cast<TerrainCollider*>(static_cast<Object*>(receiver));
    const int flags = data.GetInt();
    // Destruction is compared as a whole value, while the height map flag below is tested as one
    // bit among others. Changes without that bit, such as to trees alone, do nothing here.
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
    // Comparing instance IDs tells whether the data is the same without needing the object itself.
    if (terrainData.GetInstanceID() == m_TerrainData.GetInstanceID())
        return;
    m_TerrainData = terrainData;
    Create(nullptr);
}

// Returning false means no shape. Missing data and a height map under 2 by 2 are ordinary cases
// and stay silent; a bad scale or sample count is reported.
bool TerrainCollider::FillShapeDesc(PhysicsKit::ShapeDesc& desc)
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return false;
    Heightmap& heightmap = data->GetHeightmap();
    // A height map cleared for damage (or never filled) collides with
    // nothing, as it draws nothing.
    if (heightmap.GetWidth() < 2 || heightmap.GetHeight() < 2)
        return false;
    const Vector3f& scale = heightmap.GetScale();
    const bool usableScale = std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z) &&
                             scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f;
    // Both sides are widened before multiplying, so a large map cannot overflow an int. A map of
    // 513 by 513 needs 263169 samples.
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
    // The field the height map shares among its colliders; its samples are
    // x-major (x · height + y): rows along x, columns along z.
    ITerrainManager* terrains = GetITerrainManager();
    NxHeightField* field = terrains != nullptr ? terrains->Heightmap_GetNxHeightField(heightmap) : nullptr;
    if (field == nullptr || field->field == nullptr)
        return false;
    desc.heightField = field->field;
    desc.type = PhysicsKit::kShapeHeightField;
    // A sample equal to kMaxHeight comes out exactly scale.y high, and half of it at half that
    // height.
    desc.heightScale = scale.y / Heightmap::kMaxHeight;
    desc.rowScale = scale.x;
    desc.columnScale = scale.z;
    // The samples carry the low 7 bits of the height map's material; the
    // shape completes its index.
    desc.materialIndexHighBits = static_cast<uint16_t>(std::max(terrains->Heightmap_GetMaterialIndex(heightmap), 0) >> 7);
    return true;
}

// CreateTrees takes its origin the same way, from the position alone, so that the trees stay on
// the ground.
void TerrainCollider::GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const
{
    const Transform* transform = GetTransformPtr();
    position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}
