// The physics module object and the cooking of engine meshes into kit
// meshes.
#include "Runtime/Dynamics/PhysicsModule.h"

#include <algorithm>
#include <vector>

#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/TriStripper.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Misc/MeshWelding.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
PhysicsModule* gPhysicsModule = nullptr;
PhysicsModule::CollisionConverter gCollisionConverter = nullptr;
}  // namespace

void InitializePhysicsModule()
{
    if (gPhysicsModule != nullptr)
        return;
    gPhysicsModule = new PhysicsModule();
    SetIPhysics(gPhysicsModule);
}

void CleanupPhysicsModule()
{
    if (GetIPhysics() == gPhysicsModule)
        SetIPhysics(nullptr);
    delete gPhysicsModule;
    gPhysicsModule = nullptr;
}

void PhysicsModule::SetCollisionConverter(CollisionConverter converter) { gCollisionConverter = converter; }

void PhysicsModule::SetRigidBodyState(Rigidbody& rigidbody, const RigidBodyState& state)
{
    rigidbody.SetPosition(state.position);
    rigidbody.SetRotation(state.rotation);
    rigidbody.SetVelocity(state.velocity);
    rigidbody.SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidBodyState(Rigidbody& rigidbody, RigidBodyState* state)
{
    if (state == nullptr)
        return;
    state->position = rigidbody.GetPosition();
    state->rotation = rigidbody.GetRotation();
    state->velocity = rigidbody.GetVelocity();
    state->angularVelocity = rigidbody.GetAngularVelocity();
}

Vector3f PhysicsModule::GetRigidBodyVelocity(Rigidbody& rigidbody) { return rigidbody.GetVelocity(); }

Vector3f PhysicsModule::GetGravity()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetGravity() : Vector3f::zero;
}

void* PhysicsModule::CreateNxMeshFromNxStream(bool convex, const NxStream& stream)
{
    // The mesh's collision data hands over the memory stream it cooked.
    const MemoryStream& memory = reinterpret_cast<const MemoryStream&>(stream);
    std::shared_ptr<const PhysicsKit::CookedMesh> cooked = PhysicsKit::CreateMeshFromStream(memory, convex);
    if (cooked == nullptr)
        return nullptr;
    if (convex)
        return new NxConvexMesh{std::move(cooked)};
    return new NxTriangleMesh{std::move(cooked)};
}

void PhysicsModule::ReleaseNxTriangleMesh(NxTriangleMesh& mesh) { delete &mesh; }

void PhysicsModule::ReleaseNxConvexMesh(NxConvexMesh& mesh) { delete &mesh; }

void PhysicsModule::CapsuleColliderSetHeight(Collider& collider, float height)
{
    if (collider.IsDerivedFrom(CapsuleCollider::kClassID))
        static_cast<CapsuleCollider&>(collider).SetHeight(height);
}

vx::Ref<vx::ScriptObject> PhysicsModule::ConvertContactToMono(Collision* collision)
{
    if (collision == nullptr || gCollisionConverter == nullptr)
        return vx::Ref<vx::ScriptObject>();
    return gCollisionConverter(*collision);
}

int PhysicsModule::GetColliderMaterialInstanceID(Collider& collider)
{
    return collider.GetMaterialReference().GetInstanceID();
}

int PhysicsModule::GetColliderSharedMeshInstanceID(MeshCollider& collider)
{
    return collider.GetSharedMesh().GetInstanceID();
}

bool ExtractDataFromMesh(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                         dynamic_array<uint16_t>& remap)
{
    if (mesh.GetVertexCount() == 0)
        return false;
    if (!mesh.IsReadable())
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible",
                          &mesh);
        return false;
    }
    vertices.resize_uninitialized(mesh.GetVertexCount());
    mesh.ExtractVertexArray(vertices.data());
    indices.clear();
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& subMesh = mesh.GetSubMesh(s);
        const uint16_t* buffer = mesh.GetSubMeshBuffer16(s);
        const int count = static_cast<int>(subMesh.indexCount);
        if (subMesh.topology == kPrimitiveTriangles)
        {
            for (int i = 0; i < count; ++i)
                indices.push_back(buffer[i]);
        }
        else if (subMesh.topology == kPrimitiveTriangleStrip)
        {
            std::vector<uint32_t> triangles;
            triangles.reserve(static_cast<size_t>(CountTrianglesInStrip(buffer, count)) * 3);
            Destripify(buffer, count, triangles);
            for (uint32_t index : triangles)
                indices.push_back(static_cast<uint16_t>(index));
        }
        else
        {
            ErrorStringObject("Failed to extract collision data: non-triangle mesh.", &mesh);
            return false;
        }
    }
    WeldVertexArray(vertices, indices, remap);
    return true;
}

bool PhysicsModule::CreateNxStreamFromVexelMesh(Mesh* mesh, bool convex, const Matrix4x4f& transform,
                                                int transformType, MemoryStream& stream)
{
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices;
    dynamic_array<uint16_t> remap;
    if (mesh == nullptr || !ExtractDataFromMesh(*mesh, vertices, indices, remap))
        return false;
    if (transformType != kNoScaleTransform)
        TransformPoints3x3(transform, vertices.data(), vertices.data(), static_cast<int>(vertices.size()));
    // The cooker drops a lone triangle; two copies of it survive.
    if (indices.size() == 3)
        for (int i = 0; i < 3; ++i)
            indices.push_back(indices[static_cast<size_t>(i)]);

    std::vector<PhysicsKit::Vec3> points;
    points.reserve(vertices.size());
    for (const Vector3f& v : vertices)
        points.push_back(ToKit(v));
    PhysicsKit::CookMeshDesc desc;
    desc.numVertices = static_cast<uint32_t>(points.size());
    desc.points = points.data();
    desc.pointStrideBytes = sizeof(PhysicsKit::Vec3);
    if (convex)
    {
        desc.flags = PhysicsKit::kCookComputeConvex;
        return PhysicsKit::CookConvexMesh(desc, stream);
    }
    desc.numTriangles = static_cast<uint32_t>(indices.size() / 3);
    desc.triangles = indices.data();
    desc.triangleStrideBytes = 3 * sizeof(uint16_t);
    desc.flags = PhysicsKit::kCook16BitIndices;
    // Mirrored space turns the triangles inside out.
    if ((transformType & kOddNegativeScaleTransform) != 0)
        desc.flags |= PhysicsKit::kCookFlipNormals;
    return PhysicsKit::CookTriangleMesh(desc, stream);
}

void* PhysicsModule::CreateNxMeshFromVexelMesh(Mesh* mesh, bool convex, const Matrix4x4f& transform,
                                               int transformType)
{
    MemoryStream stream(nullptr, 0);
    if (!CreateNxStreamFromVexelMesh(mesh, convex, transform, transformType, stream))
        return nullptr;
    return CreateNxMeshFromNxStream(convex, *reinterpret_cast<const NxStream*>(&stream));
}

MemoryStream* PhysicsModule::CreateNxStreamFromVexelMesh(Mesh& mesh, bool convex)
{
    MemoryStream* stream = new MemoryStream(nullptr, 0);
    CreateNxStreamFromVexelMesh(&mesh, convex, Matrix4x4f::identity, kNoScaleTransform, *stream);
    return stream;
}

void PhysicsModule::DeleteMemoryStream(MemoryStream* stream) { delete stream; }

void PhysicsModule::ReleaseHeightField(NxHeightField& heightField) { delete &heightField; }

bool ConvertHeightFieldDesc(const NxHeightFieldDesc& description, PhysicsKit::HeightFieldDesc& out)
{
    if (description.format != NxHeightFieldDesc::NX_HF_S16_TM || description.sampleStride != sizeof(uint32_t) ||
        description.samples == nullptr)
        return false;
    out.nbRows = description.nbRows;
    out.nbColumns = description.nbColumns;
    const size_t count = static_cast<size_t>(description.nbRows) * description.nbColumns;
    out.samples.resize(count);
    out.materials0.resize(count);
    out.materials1.resize(count);
    out.tessellation.resize(count);
    // Each sample carries its cell's two triangles' materials (the low 7
    // bits of their indices) and the diagonal the cell is cut along beside
    // its height.
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t sample = description.samples[i];
        out.samples[i] = static_cast<int16_t>(sample & 0xFFFFu);
        out.materials0[i] = static_cast<uint8_t>((sample >> 16) & 0x7Fu);
        out.tessellation[i] = static_cast<uint8_t>((sample >> 23) & 1u);
        out.materials1[i] = static_cast<uint8_t>((sample >> 24) & 0x7Fu);
    }
    return true;
}

bool NxHeightField::loadFromDesc(const NxHeightFieldDesc& description)
{
    PhysicsKit::HeightFieldDesc grid;
    if (!ConvertHeightFieldDesc(description, grid))
        return false;
    std::shared_ptr<const PhysicsKit::HeightField> made = PhysicsKit::CreateHeightField(grid);
    if (made == nullptr)
        return false;
    field = std::move(made);
    return true;
}

NxHeightField* PhysicsModule::CreateNxHeightField(NxHeightFieldDesc& description)
{
    NxHeightField field;
    return field.loadFromDesc(description) ? new NxHeightField{std::move(field.field)} : nullptr;
}

bool PhysicsModule::LoadHeightFieldFromDesc(NxHeightField& heightField, NxHeightFieldDesc& description)
{
    return heightField.loadFromDesc(description);
}

int PhysicsModule::GetPhysicMaterialIndex(int materialInstanceID)
{
    const PhysicMaterial* material = PPtr<PhysicMaterial>(materialInstanceID);
    return material != nullptr ? std::max(material->GetMaterialIndex(), 0) : 0;
}

void PhysicsModule::SetUpSkinnedBuffersOnSkinnedCloth(Vexel::Cloth& cloth, void* vertices, void* normals,
                                                      void* tangents, int stride)
{
    if (IsDerivedFromClass<Vexel::SkinnedCloth>(&cloth))
        static_cast<Vexel::SkinnedCloth&>(cloth).SetUpSkinnedBuffers(vertices, normals, tangents, stride);
}
