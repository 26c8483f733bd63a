// Mesh colliders: the mesh cooked through the kit at the transform's scale.
#include "Runtime/Dynamics/MeshCollider.h"

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr const char* kMeshColliderIllegalParameters =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
}

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode), m_MeshNode(this) {}

MeshCollider::~MeshCollider() { ReleaseMesh(); }

void MeshCollider::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kDidDeleteMesh, &OnDidDeleteMesh, Mesh::kClassID);
}

void MeshCollider::OnDidDeleteMesh(void* receiver, int, MessageData&)
{
    // The mesh unlinks its users itself; the shape goes with it.
    MeshCollider& self = *static_cast<MeshCollider*>(static_cast<Object*>(receiver));
    self.m_UsedMesh = nullptr;
    self.Cleanup();
    self.m_Cooked.reset();
}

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
    m_Cooked.reset();
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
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
    if (GetShape() != nullptr)
        ReCreate();
}

std::shared_ptr<const PhysicsKit::CookedMesh> MeshCollider::Cook(Mesh& mesh, const Vector3f& scale) const
{
    std::vector<Vector3f> vertices(mesh.GetVertexCount());
    mesh.ExtractVertexArray(vertices.data());
    std::vector<PhysicsKit::Vec3> points;
    points.reserve(vertices.size());
    for (const Vector3f& v : vertices)
        points.push_back(ToKit(Scale(v, scale)));
    std::vector<uint32_t> triangles;
    mesh.GetTriangles(triangles);

    PhysicsKit::CookMeshDesc desc;
    desc.numVertices = static_cast<uint32_t>(points.size());
    desc.points = points.data();
    desc.numTriangles = static_cast<uint32_t>(triangles.size() / 3);
    desc.triangles = triangles.data();
    desc.triangleStrideBytes = 3 * sizeof(uint32_t);
    // A mirroring scale turns the triangles inside out.
    const bool mirrored = ((scale.x < 0.0f) != (scale.y < 0.0f)) != (scale.z < 0.0f);
    desc.flags = (mirrored ? PhysicsKit::kCookFlipNormals : 0u) | (m_Convex ? PhysicsKit::kCookComputeConvex : 0u);

    MemoryStream stream(nullptr, 0);
    const bool cooked = m_Convex ? PhysicsKit::CookConvexMesh(desc, stream) : PhysicsKit::CookTriangleMesh(desc, stream);
    if (!cooked)
        return nullptr;
    return PhysicsKit::CreateMeshFromStream(stream, m_Convex);
}

bool MeshCollider::FillShapeDesc(PhysicsKit::ShapeDesc& desc)
{
    ReleaseMesh();
    m_Cooked.reset();
    Mesh* mesh = m_Mesh;
    m_BuiltFromMeshID = mesh != nullptr ? mesh->GetInstanceID() : 0;
    // No mesh or an empty one gives no shape, and no message.
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return false;
    const Transform* transform = GetTransformPtr();
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    if (!IsFiniteVector3(scale))
    {
        ErrorStringObject("Invalid parameter because it was infinity or nan.", this);
        return false;
    }
    m_Cooked = Cook(*mesh, scale);
    if (m_Cooked == nullptr)
    {
        // The kit has said what it refused (a value not finite, an index
        // out of range).
        ErrorStringObject(kMeshColliderIllegalParameters, this);
        return false;
    }
    PhysicsKit::SetShapeMesh(desc, *m_Cooked);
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
    position = transform->GetPosition();
    rotation = transform->GetRotation();
}
