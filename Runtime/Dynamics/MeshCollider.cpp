// Mesh colliders: the mesh cooked through the kit at the transform's scale,
// and the smooth-sphere flag on its triangle mesh shape.
#include "Runtime/Dynamics/MeshCollider.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr const char* kMeshColliderIllegalParameters =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
}

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode), m_MeshNode(this) {}

MeshCollider::~MeshCollider() { ReleaseMesh(); }

// Registers the static handler for this class, so that a collider linked as a user of a mesh hears
// of that mesh's deletion. The link itself is made at the end of FillShapeDesc.
void MeshCollider::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kDidDeleteMesh, &OnDidDeleteMesh, Mesh::kClassID);
}

void MeshCollider::OnDidDeleteMesh(void* receiver, int, MessageData&)
{
    // The mesh unlinks its users itself; the shape goes with it.
    MeshCollider& self = *static_cast<MeshCollider*>(static_cast<Object*>(receiver));
    // Cleared first, so that no later ReleaseMesh calls RemoveUser on a mesh that is being
    // deleted.
    self.m_UsedMesh = nullptr;
    self.Cleanup();
    self.m_Cooked.reset();
}

// Ends the link to the mesh but leaves m_Mesh, the stored choice, so that a shape can be built
// from it again. With no mesh linked the RemoveUser call is skipped.
void MeshCollider::ReleaseMesh()
{
    if (m_UsedMesh != nullptr)
        m_UsedMesh->RemoveUser(m_MeshNode);
    m_MeshNode.RemoveFromList();
    m_UsedMesh = nullptr;
}

void MeshCollider::Reset()
{
    Super::Reset();
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    // An instance ID of 0 means that no mesh is set. Only then is the MeshFilter's mesh taken, so
    // a mesh already chosen survives the reset.
    if (gameObject != nullptr && m_Mesh.GetInstanceID() == 0)
        if (MeshFilter* filter = gameObject->QueryComponent<MeshFilter>())
            m_Mesh = filter->GetSharedMesh();
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

void MeshCollider::Deactivate(Vexel::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ReleaseMesh();
    // With the cooked mesh gone, CookedMeshFits fails, and the next build has to cook or fetch the
    // mesh again.
    m_Cooked.reset();
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    // The ID alone is not enough: FillShapeDesc records it before its checks, so it stays set
    // after a failed build. Asking for the shape too lets the same mesh be tried again.
    if (mesh.GetInstanceID() == m_BuiltFromMeshID && GetShape() != nullptr)
        return;
    m_Mesh = mesh;
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    if (convex == m_Convex)
        return;
    m_Convex = convex;
    // Without a shape only the flag is stored, and the next build reads it.
    if (GetShape() != nullptr)
        Create(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    if (smooth == m_SmoothSphereCollisions)
        return;
    m_SmoothSphereCollisions = smooth;
    // The flag goes into the shape's meshFlags and not into the cooking, so ReCreate can keep the
    // cooked mesh.
    ReCreate();
}

bool MeshCollider::CookedMeshFits() const
{
    if (m_Cooked == nullptr || m_UsedMesh == nullptr || m_Mesh.GetInstanceID() != m_BuiltFromMeshID ||
        m_CookedConvex != m_Convex)
        return false;
    Matrix4x4f scaleDelta = Matrix4x4f::identity;
    int transformType = kNoScaleTransform;
    if (const Transform* transform = GetTransformPtr())
        transformType = transform->CalculateTransformMatrixScaleDelta(scaleDelta);
    if (transformType != m_CookedTransformType)
        return false;
    // Compared exactly: a difference in one of the 16 elements counts as another scale and leads
    // to a new cooking. So does a NaN, which never equals itself.
    for (int i = 0; i < 16; ++i)
        if (scaleDelta[i] != m_CookedScaleDelta[i])
            return false;
    return true;
}

void MeshCollider::ReCreate()
{
    if (GetShape() == nullptr)
        return;
    if (!CookedMeshFits())
    {
        Create(nullptr);
        return;
    }
    // The mesh stays linked and the cooked mesh held while the shape goes.
    m_ReusingCooked = true;
    Collider::Cleanup();
    // Calls the base class by name, past the override that marks a build as a fresh one.
    Collider::Create(nullptr);
    m_ReusingCooked = false;
}

void MeshCollider::Create(Rigidbody* ignoreRigidbody)
{
    // While this is set, FillShapeDesc passes over the cooked mesh at hand, even one that would
    // fit. It is cleared afterwards, so that a rebuild that does not come through here can reuse
    // the mesh.
    m_CreatingAnew = true;
    Collider::Create(ignoreRigidbody);
    m_CreatingAnew = false;
}

void MeshCollider::TransformChanged(int changes)
{
    if (GetShape() != nullptr)
    {
        Collider::TransformChanged(changes);
        return;
    }
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && GetEnabled())
        Create(nullptr);
}

// The handle is untyped and convex alone picks the cast, so it must match the call that made the
// handle. The result shares ownership of the cooked mesh, which thus outlives the handle.
std::shared_ptr<const PhysicsKit::CookedMesh> MeshCollider::TakeKitMesh(void* kitMesh, bool convex)
{
    if (kitMesh == nullptr)
        return nullptr;
    if (convex)
        return static_cast<NxConvexMesh*>(kitMesh)->cooked;
    return static_cast<NxTriangleMesh*>(kitMesh)->cooked;
}

bool MeshCollider::FillShapeDesc(PhysicsKit::ShapeDesc& desc)
{
    // Made again on the mesh it was cooked from: for ReCreate, and when its
    // rigid body makes its actor again for another collider's sake.
    desc.meshFlags = m_SmoothSphereCollisions ? PhysicsKit::kMeshSmoothSphereCollisions : 0u;
    if ((m_ReusingCooked || !m_CreatingAnew) && CookedMeshFits())
    {
        PhysicsKit::SetShapeMesh(desc, *m_Cooked);
        return true;
    }
    // The old mesh is given up before the new one is tried, so a failure below leaves no link, no
    // cooked mesh and no shared flag behind.
    ReleaseMesh();
    m_Cooked.reset();
    m_UsesSharedKitMesh = false;
    Mesh* mesh = m_Mesh;
    m_BuiltFromMeshID = mesh != nullptr ? mesh->GetInstanceID() : 0;
    // No mesh or an empty one gives no shape, and no message.
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return false;
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return false;
    const Transform* transform = GetTransformPtr();
    Matrix4x4f scaleDelta = Matrix4x4f::identity;
    int transformType = kNoScaleTransform;
    if (transform != nullptr)
    {
        if (!IsFiniteVector3(transform->GetWorldScaleLossy()))
        {
            ErrorStringObject("Invalid parameter because it was infinity or nan.", this);
            return false;
        }
        transformType = transform->CalculateTransformMatrixScaleDelta(scaleDelta);
    }
    // Two unscaled colliders on one unchanged mesh stand on the same shared cooked mesh. Scale one
    // of them and it cooks its own here, while the other goes on sharing.
    if (transformType != kNoScaleTransform || mesh->GetCollisionData().HasVertexDataChanged())
    {
        // Scaled, or the mesh's shared cooking is stale: a mesh of this
        // collider's own, which goes with its last reference.
        void* own = physics->CreateNxMeshFromVexelMesh(mesh, m_Convex, scaleDelta, transformType);
        m_Cooked = TakeKitMesh(own, m_Convex);
        // The handle can go at once, since m_Cooked holds its own reference to what was cooked.
        if (own != nullptr)
        {
            if (m_Convex)
                physics->ReleaseNxConvexMesh(*static_cast<NxConvexMesh*>(own));
            else
                physics->ReleaseNxTriangleMesh(*static_cast<NxTriangleMesh*>(own));
        }
    }
    else
    {
        m_Cooked = TakeKitMesh(m_Convex ? mesh->GetSharedNxConvexMesh() : mesh->GetSharedNxMesh(), m_Convex);
        m_UsesSharedKitMesh = m_Cooked != nullptr;
    }
    if (m_Cooked == nullptr)
    {
        // The kit has said what it refused (a value not finite, an index
        // out of range).
        ErrorStringObject(kMeshColliderIllegalParameters, this);
        return false;
    }
    PhysicsKit::SetShapeMesh(desc, *m_Cooked);
    // Noted only after success: these are the values CookedMeshFits compares with the current
    // ones. The link to the mesh comes last, so the failure paths above have nothing to undo.
    m_CookedConvex = m_Convex;
    m_CookedTransformType = transformType;
    m_CookedScaleDelta = scaleDelta;
    m_UsedMesh = mesh;
    mesh->AddUser(m_MeshNode);
    return true;
}

void MeshCollider::GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const
{
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
    {
        position = Vector3f::zero;
        rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    // Position and rotation only: the scale is already cooked into the mesh.
    position = transform->GetPosition();
    rotation = transform->GetRotation();
}
