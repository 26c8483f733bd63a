// The cloth base: mesh arrays, cooking, shared kit values and the step's
// acceleration.
#include "Runtime/Dynamics/DeformableMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Callbacks.h"
#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/MeshWelding.h"
#include "Runtime/Utilities/LogAssert.h"

// Produces welded vertices, triangle indices into them, and a remap with one entry per mesh vertex
// naming its welded vertex. Six mesh vertices of which two are duplicates give 4 vertices and 6
// remap entries. The work is done in local arrays, so a false return leaves the caller's arrays as
// they were.
bool ExtractDataFromMesh(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                         dynamic_array<uint16_t>& remap)
{
    const uint32_t count = mesh.GetVertexCount();
    // An empty mesh fails without a message; each failure below logs one.
    if (count == 0)
        return false;
    for (const SubMesh& sub : mesh.GetSubMeshes())
    {
        if (sub.topology != kPrimitiveTriangles && sub.topology != kPrimitiveTriangleStrip)
        {
            ErrorStringObject("Failed to extract collision data: non-triangle mesh.", &mesh);
            return false;
        }
    }
    std::vector<uint32_t> triangles;
    mesh.GetTriangles(triangles);
    dynamic_array<Vector3f> welded;
    welded.resize_uninitialized(count);
    mesh.ExtractVertexArray(welded.data());
    dynamic_array<uint16_t> weldedIndices;
    weldedIndices.resize_uninitialized(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        // Cloth indices have 16 bits. Without this test an index of 70000 would wrap to 4464 in
        // the cast and quietly name another vertex.
        if (triangles[i] >= count || triangles[i] > 0xFFFFu)
        {
            ErrorStringObject("Failed to extract collision data: a triangle's index is out of range.", &mesh);
            return false;
        }
        weldedIndices[i] = static_cast<uint16_t>(triangles[i]);
    }
    dynamic_array<uint16_t> weldedRemap;
    WeldVertexArray(welded, weldedIndices, weldedRemap);
    // Callers index the remap by mesh vertex, so any other length means the weld gave no usable
    // mapping.
    if (weldedRemap.size() != count)
    {
        ErrorStringObject("Failed to extract collision data: the mesh has more vertices than a cloth can hold.", &mesh);
        return false;
    }
    vertices = welded;
    indices = weldedIndices;
    remap = weldedRemap;
    return true;
}

namespace Vexel
{
namespace
{
// One generator serves all cloths. It is seeded with 1 here and again after a level load, so the
// same sequence of draws starts over; which cloth gets which numbers depends on the order of their
// fixed updates.
Rand gClothRand(1);

constexpr const char* kClothAboveZero = "value must be greater than 0";
constexpr const char* kClothNotNegative = "value must be greater than or equal to 0";
constexpr const char* kClothAtMostOne = "value must be smaller than or equal to 1";
constexpr float kClothWakeCounter = 0.4f;

// NaN fails every comparison; it is taken as the low end so no NaN reaches
// the kit.
float ClothClampLow(float value, bool allowZero, const Object* context)
{
    const bool low = allowZero ? !(value >= 0.0f) : !(value > 0.0f);
    if (low)
    {
        ErrorStringObject(allowZero ? kClothNotNegative : kClothAboveZero, context);
        return 0.0f;
    }
    return value;
}

float ClothClampUnit(float value, bool allowZero, const Object* context)
{
    // The low test runs first, so a NaN has already become 0 when it reaches the upper test. With
    // zero allowed, -0.2 gives 0 and 1.5 gives 1, each with one message.
    value = ClothClampLow(value, allowZero, context);
    if (value > 1.0f)
    {
        ErrorStringObject(kClothAtMostOne, context);
        return 1.0f;
    }
    return value;
}

// Size is the capacity and count the number of vertices read from the mesh; the entries between
// them are room for vertices made by tearing. A channel the mesh lacks leaves the array empty,
// which ProcessMeshForRenderer takes as nothing to copy.
template <class T>
void ClothChannelFromMesh(const Mesh& mesh, ShaderChannel channel, size_t size, uint32_t count, dynamic_array<T>& out)
{
    if (!(mesh.GetAvailableChannels() & (1u << channel)))
    {
        out.clear();
        return;
    }
    out.resize_initialized(size);
    StrideIterator<T> it = mesh.GetVertexData().MakeStrideIterator<T>(channel);
    for (uint32_t i = 0; i < count && i < size; ++i)
        out[i] = it[static_cast<int>(i)];
}
}  // namespace

Rand& GetClothRand() { return gClothRand; }

void ResetRandSeed() { gClothRand.SetSeed(1); }

// The render sources point at the cloth's own arrays until SetupMeshData chooses others. They are
// addresses inside this object, so a memberwise copy would still point into the first one.
Cloth::Cloth(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode),
      m_RenderVertexSource(&m_Vertices),
      m_RenderNormalSource(&m_Normals),
      m_RenderIndexSource(&m_Indices),
      m_FixedUpdateNode(this)
{
}

Cloth::~Cloth()
{
    // Create is pure here: the subclass's cleanup has already run when it
    // had anything of its own; the kit cloth is released here in any case.
    Cloth::Cleanup();
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

void Cloth::InitializeClass()
{
    // Unregistering first keeps a repeated initialization from registering the callback twice.
    GlobalCallbacks::Get().afterLevelLoad.Unregister(&ResetRandSeed);
    GlobalCallbacks::Get().afterLevelLoad.Register(&ResetRandSeed);
}

void Cloth::CleanupClass() { GlobalCallbacks::Get().afterLevelLoad.Unregister(&ResetRandSeed); }

void Cloth::Reset()
{
    // The members are written directly and not through the setters, so a live kit cloth keeps its
    // old values until AwakeFromLoad pushes these.
    Super::Reset();
    m_BendingStiffness = 0.0f;
    m_StretchingStiffness = 1.0f;
    m_Damping = 0.0f;
    m_Thickness = 0.2f;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = Vector3f::zero;
    m_RandomAcceleration = Vector3f::zero;
}

void Cloth::StoreValue(float& member, float value)
{
    // Only a real change asks for a wake-up, so setting the same value again lets a sleeping cloth
    // sleep. The waking itself waits for the next FixedUpdate.
    if (member != value)
        m_NeedsWakeUp = true;
    member = value;
}

void Cloth::SetKitFlag(uint32_t flag, bool on)
{
    // Without a kit cloth there is nothing to update; the setter has stored its member, and
    // SetupClothDesc derives the flags from the members when a cloth is made.
    if (m_KitCloth == nullptr)
        return;
    // Reads the current flags back and changes just the one bit, so the others survive.
    const uint32_t flags = m_KitCloth->getFlags();
    m_KitCloth->setFlags(on ? (flags | flag) : (flags & ~flag));
}

void Cloth::SetThickness(float value)
{
    StoreValue(m_Thickness, ClothClampLow(value, false, this));
    if (m_KitCloth != nullptr)
    {
        m_KitCloth->setThickness(m_Thickness);
        m_KitCloth->setSelfCollisionThickness(m_Thickness);
    }
}

void Cloth::SetBendingStiffness(float value)
{
    StoreValue(m_BendingStiffness, ClothClampUnit(value, true, this));
    // A stiffness of 0 is expressed by switching the bending flag off and is not sent as a
    // coefficient. Going from 0.5 to 0 leaves 0.5 in the kit with bending disabled. SetDamping
    // follows the same pattern.
    if (m_KitCloth != nullptr && m_BendingStiffness > 0.0f)
        m_KitCloth->setBendingStiffness(m_BendingStiffness);
    SetKitFlag(PhysicsKit::kClothBending, m_BendingStiffness > 0.0f);
}

void Cloth::SetStretchingStiffness(float value)
{
    StoreValue(m_StretchingStiffness, ClothClampUnit(value, false, this));
    // The kit simulates no stiffness of 0: it keeps its smallest.
    if (m_KitCloth != nullptr)
        m_KitCloth->setStretchingStiffness(m_StretchingStiffness);
}

void Cloth::SetDamping(float value)
{
    StoreValue(m_Damping, ClothClampUnit(value, true, this));
    if (m_KitCloth != nullptr && m_Damping > 0.0f)
        m_KitCloth->setDampingCoefficient(m_Damping);
    SetKitFlag(PhysicsKit::kClothDamping, m_Damping > 0.0f);
}

void Cloth::SetUseGravity(bool use)
{
    m_UseGravity = use;
    SetKitFlag(PhysicsKit::kClothGravity, use);
}

void Cloth::SetSelfCollision(bool collide)
{
    m_SelfCollision = collide;
    SetKitFlag(PhysicsKit::kClothSelfCollision, collide);
}

void Cloth::SetSuspended(bool suspended)
{
    // Suspensions are counted: after two of them, one release leaves the count at 1 and the cloth
    // stays paused. The count changes even without a kit cloth, so AwakeFromLoad can pause one
    // that is made later.
    m_SuspendCount += suspended ? 1 : -1;
    if (m_KitCloth == nullptr)
        return;
    if (m_SuspendCount != 0)
        PauseSimulation();
    else
        ResumeSimulation();
}

void Cloth::SetEnabled(bool enabled)
{
    // Keeps the suspend count balanced. If disabling twice counted twice, a single enable would
    // leave the count at 1 and the cloth asleep.
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    SetSuspended(!enabled);
}

void Cloth::PauseSimulation()
{
    // m_Paused is set only when this call puts an awake cloth to sleep. One that had already come
    // to rest is not marked, so ResumeSimulation does not wake it.
    if (m_KitCloth != nullptr && !m_KitCloth->isSleeping())
    {
        m_Paused = true;
        m_KitCloth->putToSleep();
    }
}

void Cloth::ResumeSimulation()
{
    if (m_Paused)
    {
        m_Paused = false;
        if (m_KitCloth != nullptr)
            m_KitCloth->wakeUp(kClothWakeCounter);
    }
}

void Cloth::FixedUpdate()
{
    if (m_KitCloth != nullptr)
    {
        Rand& rand = gClothRand;
        // Three numbers are drawn even when the random acceleration is zero, which moves the
        // shared generator on for the other cloths. The braces guarantee that the draws happen
        // from left to right.
        const float t[3] = {rand.GetFloat(), rand.GetFloat(), rand.GetFloat()};
        Vector3f a;
        // The random term equals r * (1 - 2t), so it runs from r at t = 0 to -r at t = 1. With an
        // external value of 3, r = 2 and t = 0.25 it is 1.5 - 0.5 = 1, giving 4.
        for (int axis = 0; axis < 3; ++axis)
            a[axis] = m_ExternalAcceleration[axis] +
                      (m_RandomAcceleration[axis] * (1.0f - t[axis]) - m_RandomAcceleration[axis] * t[axis]);
        // On an infinite or NaN result the kit simply keeps the acceleration it was last given.
        if (IsFiniteVector3(a))
            m_KitCloth->setExternalAcceleration(ToKit(a));
        else
            ErrorStringObject("Invalid parameter because it was infinity or nan.", this);
        // A paused cloth must not be woken by a changed value. The request is dropped below all
        // the same, since ResumeSimulation does its own waking.
        if (m_NeedsWakeUp && !m_Paused)
            m_KitCloth->wakeUp(kClothWakeCounter);
    }
    m_NeedsWakeUp = false;
}

void Cloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_KitCloth != nullptr)
    {
        // Loading may have replaced the members behind a live cloth, so each goes through its
        // setter again to be clamped and passed to the kit.
        SetThickness(m_Thickness);
        SetBendingStiffness(m_BendingStiffness);
        SetStretchingStiffness(m_StretchingStiffness);
        SetDamping(m_Damping);
        SetUseGravity(m_UseGravity);
        SetSelfCollision(m_SelfCollision);
    }
    Super::AwakeFromLoad(mode);
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    // An inactive object loses its cloth, a live cloth is kept and woken on the next fixed step,
    // and otherwise a new one is made.
    if (gameObject == nullptr || !gameObject->IsActive())
        Cleanup();
    else if (m_KitCloth != nullptr)
        m_NeedsWakeUp = true;
    else
        Create();
    // Has to come after Create, so that a cloth made just now is also put to sleep when the
    // component is disabled or suspended.
    if (!GetEnabled() || m_SuspendCount != 0)
        PauseSimulation();
}

void Cloth::Deactivate(Vexel::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup();
}

void Cloth::Cleanup()
{
    // The release comes before the pointers are cleared, and clearing them makes a second Cleanup
    // harmless; Deactivate and the destructor may both run it. The suspend count is not reset, so
    // a suspended cloth is still suspended when made again.
    if (m_KitCloth != nullptr && m_KitScene != nullptr)
        m_KitScene->releaseCloth(*m_KitCloth);
    m_KitCloth = nullptr;
    m_KitScene = nullptr;
    m_Paused = false;
    m_VertexCount = m_ReportedVertexCount = m_RenderVertexCount = 0;
    m_IndexCount = m_ReportedIndexCount = m_RenderIndexCount = 0;
}

// Fills all the arrays the kit and the renderer work on, and must run before SetupClothDesc, which
// takes their addresses and sizes. The capacity factor reserves room for tearing: 100 welded
// vertices with factor 2 give arrays of 200, of which 100 are spare. A false return, for no mesh
// or a failed extraction, leaves the arrays untouched.
bool Cloth::SetupMeshData(bool toWorldSpace, bool skinned, int capacityFactor)
{
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
        return false;
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices;
    dynamic_array<uint16_t> remap;
    if (!ExtractDataFromMesh(*mesh, vertices, indices, remap))
        return false;
    m_Vertices = vertices;
    m_Indices = indices;
    m_VertexRemap = remap;
    m_VertexCount = static_cast<uint32_t>(m_Vertices.size());
    m_IndexCount = static_cast<uint32_t>(m_Indices.size());
    const uint32_t meshVertices = mesh->GetVertexCount();
    const uint32_t channels = mesh->GetAvailableChannels();
    const VertexData& data = mesh->GetVertexData();

    // The remap is needed unless every mesh vertex past the welded ones
    // shows what its welded vertex shows (the first mesh vertices are the
    // welded ones, in order).
    bool remapNeeded = true;
    if (!skinned)
    {
        const bool hasUV0 = channels & (1u << kShaderChannelTexCoord0);
        const bool hasUV1 = channels & (1u << kShaderChannelTexCoord1);
        const bool hasColor = channels & (1u << kShaderChannelColor);
        StrideIterator<Vector2f> uv0 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
        StrideIterator<Vector2f> uv1 = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord1);
        StrideIterator<ColorRGBA32> color = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
        bool differs = false;
        // Compares each duplicate with the vertex it was welded to: if mesh vertex 5 maps to 2,
        // entry 5 is checked against entry 2. One difference, as at a texture seam, is enough to
        // keep the remap.
        for (uint32_t k = m_VertexCount; k < m_VertexRemap.size() && !differs; ++k)
        {
            const int a = static_cast<int>(k), b = static_cast<int>(m_VertexRemap[k]);
            differs = (hasUV0 && (uv0[a].x != uv0[b].x || uv0[a].y != uv0[b].y)) ||
                      (hasUV1 && (uv1[a].x != uv1[b].x || uv1[a].y != uv1[b].y)) ||
                      (hasColor && std::memcmp(&color[a], &color[b], sizeof(ColorRGBA32)) != 0);
        }
        if (!differs)
        {
            // An empty remap is the sign that the renderer can use the cloth's own vertices; the
            // normals below and ProcessMeshForRenderer both test for it.
            m_VertexRemap.clear();
            remapNeeded = false;
        }
    }

    const size_t factor = static_cast<size_t>(std::max(capacityFactor, 1));
    const size_t capacity = m_VertexCount * factor;
    m_Vertices.resize_initialized(capacity);
    m_Normals.resize_initialized(capacity);
    // Emptied first so that the resize fills the whole array with zero and no normals of an
    // earlier mesh remain.
    m_Normals.clear();
    m_Normals.resize_initialized(capacity, Vector3f::zero);
    m_Indices.resize_initialized(m_IndexCount * factor, 0);
    m_ParentIndices.clear();
    // Parents are needed only when there is room for torn vertices. An empty array makes
    // SetupMeshBuffers give the kit no parent buffer.
    if (factor >= 2)
        m_ParentIndices.resize_initialized(capacity, 0);

    size_t renderSize = capacity;
    if (remapNeeded && !skinned)
    {
        std::vector<uint32_t> triangles;
        mesh->GetTriangles(triangles);
        m_RenderIndices.clear();
        m_RenderIndices.resize_initialized(triangles.size() + m_IndexCount * (factor - 1), 0);
        // The renderer draws the mesh's original, unwelded triangles, so the corners along a seam
        // keep their own texture coordinates and colours.
        for (size_t i = 0; i < triangles.size(); ++i)
            m_RenderIndices[i] = static_cast<uint16_t>(triangles[i]);
        m_RenderIndexCount = static_cast<uint32_t>(triangles.size());
        m_RenderVertexCount = meshVertices;
        // The mesh's vertices come first, then the spare ones. With 100 welded vertices, 120 mesh
        // vertices and factor 2 this is 100 + 120 = 220.
        renderSize = m_VertexCount * (factor - 1) + meshVertices;
        m_RenderVertices.clear();
        m_RenderVertices.resize_initialized(renderSize, Vector3f::zero);
        m_RenderNormals.clear();
        m_RenderNormals.resize_initialized(renderSize, Vector3f::zero);
        m_RenderVertexSource = &m_RenderVertices;
        m_RenderNormalSource = &m_RenderNormals;
        m_RenderIndexSource = &m_RenderIndices;
    }
    else
    {
        m_RenderVertices.clear();
        m_RenderNormals.clear();
        m_RenderIndices.clear();
        // The renderer reads the arrays the kit writes, so no copy is needed after a step.
        m_RenderVertexSource = &m_Vertices;
        m_RenderNormalSource = &m_Normals;
        m_RenderIndexSource = &m_Indices;
        m_RenderVertexCount = m_VertexCount;
        m_RenderIndexCount = m_IndexCount;
    }

    const bool hasNormals = channels & (1u << kShaderChannelNormal);
    if (!hasNormals)
        DebugStringToFile("Cloth simulation requires normals!", 0, "", __LINE__, kLogModeWarning,
                          LoggedInstanceID(this));
    else
    {
        StrideIterator<Vector3f> normals = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
        if (!m_VertexRemap.empty())
        {
            // Mesh vertices that share a welded vertex write to the same slot and the last one
            // wins: if 2 and 5 both map to 2, the normal of 5 stays.
            for (uint32_t k = 0; k < meshVertices; ++k)
                m_Normals[m_VertexRemap[k]] = normals[static_cast<int>(k)];
        }
        else
        {
            for (uint32_t i = 0; i < m_VertexCount; ++i)
                m_Normals[i] = normals[static_cast<int>(i)];
        }
    }

    if (!skinned)
    {
        ClothChannelFromMesh(*mesh, kShaderChannelTexCoord0, renderSize, m_RenderVertexCount, m_UV0);
        ClothChannelFromMesh(*mesh, kShaderChannelTexCoord1, renderSize, m_RenderVertexCount, m_UV1);
        ClothChannelFromMesh(*mesh, kShaderChannelColor, renderSize, m_RenderVertexCount, m_Colors);
        ClothChannelFromMesh(*mesh, kShaderChannelTangent, renderSize, m_RenderVertexCount, m_Tangents);
    }

    if (toWorldSpace)
    {
        const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
        if (transform != nullptr)
        {
            const Matrix4x4f toWorld = transform->GetLocalToWorldMatrix();
            TransformPoints3x4(toWorld, m_Vertices.data(), m_Vertices.data(), static_cast<int>(m_VertexCount));
            // Normals are turned with the matrix without scale, so the object's scale does not
            // stretch them as it does the positions.
            const Matrix4x4f rotation = transform->GetLocalToWorldMatrixNoScale();
            if (hasNormals)
                TransformPoints3x3(rotation, m_Normals.data(), m_Normals.data(), static_cast<int>(m_VertexCount));
            for (size_t i = 0; i < m_Tangents.size() && i < m_VertexCount; ++i)
            {
                Vector3f t(m_Tangents[i].x, m_Tangents[i].y, m_Tangents[i].z);
                TransformPoints3x3(rotation, &t, &t, 1);
                const float length = Magnitude(t);
                t = length > Vector3f::epsilon ? t / length : Vector3f::zero;
                m_Tangents[i].x = t.x;
                m_Tangents[i].y = t.y;
                m_Tangents[i].z = t.z;
            }
        }
        m_ReportedVertexCount = m_VertexCount;
    }
    return true;
}

// Gives the kit raw pointers into the member arrays and counters. None of these arrays may be
// resized while the kit cloth lives, or the kit would write to freed memory.
void Cloth::SetupMeshBuffers(PhysicsKit::ClothMeshData& data)
{
    static_assert(sizeof(Vector3f) == sizeof(PhysicsKit::Vec3), "the kit writes positions in place");
    data.verticesPos = reinterpret_cast<PhysicsKit::Vec3*>(m_Vertices.data());
    data.verticesNormal = m_Normals.empty() ? nullptr : reinterpret_cast<PhysicsKit::Vec3*>(m_Normals.data());
    // The maximum is the whole capacity with the spare entries; the number in use comes back
    // through the reported count.
    data.maxVertices = static_cast<uint32_t>(m_Vertices.size());
    data.numVertices = &m_ReportedVertexCount;
    data.indices = m_Indices.data();
    data.maxIndices = static_cast<uint32_t>(m_Indices.size());
    data.numIndices = &m_ReportedIndexCount;
    data.parentIndices = nullptr;
    data.maxParentIndices = 0;
    data.numParentIndices = nullptr;
    if (!m_ParentIndices.empty())
    {
        data.parentIndices = m_ParentIndices.data();
        data.maxParentIndices = static_cast<uint32_t>(m_ParentIndices.size());
        data.numParentIndices = &m_ReportedParentCount;
    }
}

// Cooks only the vertices and indices in use, not the spare capacity. A failure is logged and
// gives null, which SetupClothDesc stores in the description as it is.
std::shared_ptr<const PhysicsKit::ClothMesh> Cloth::CookClothMesh(bool tearable)
{
    PhysicsKit::ClothMeshDesc desc;
    desc.numVertices = m_VertexCount;
    desc.points = reinterpret_cast<const PhysicsKit::Vec3*>(m_Vertices.data());
    // Three floats of 4 bytes per position; the triangle stride of 6 below is three 16-bit
    // indices.
    desc.pointStrideBytes = 12;
    desc.numTriangles = m_IndexCount / 3;
    desc.triangles = m_Indices.data();
    desc.triangleStrideBytes = 6;
    desc.flags = PhysicsKit::kClothMesh16BitIndices | (tearable ? PhysicsKit::kClothMeshTearable : 0u);
    MemoryStream stream(nullptr, 0);
    std::shared_ptr<const PhysicsKit::ClothMesh> mesh;
    if (PhysicsKit::CookClothMesh(desc, stream))
        mesh = PhysicsKit::CreateClothMeshFromStream(stream);
    if (mesh == nullptr)
        ErrorStringObject("Failed cooking cloth", this);
    return mesh;
}

void Cloth::SetupClothDesc(PhysicsKit::ClothDesc& desc, bool tearable)
{
    SetupMeshBuffers(desc.meshData);
    // The game object's layer serves as the collision group, or 0 when there is no game object.
    desc.collisionGroup = GetGameObjectPtr() != nullptr ? static_cast<uint16_t>(GetGameObject().GetLayer()) : 0;
    desc.clothMesh = CookClothMesh(tearable);
    desc.bendingStiffness = m_BendingStiffness;
    // The kit simulates no stretching stiffness of 0.
    desc.stretchingStiffness = std::max(m_StretchingStiffness, 1e-4f);
    desc.dampingCoefficient = m_Damping;
    desc.thickness = m_Thickness;
    desc.selfCollisionThickness = m_Thickness;
    desc.userData = this;
    // Clears as well as sets, because the description may arrive with some of these bits already
    // on.
    auto flag = [&](uint32_t bit, bool on) { desc.flags = on ? (desc.flags | bit) : (desc.flags & ~bit); };
    flag(PhysicsKit::kClothBending, m_BendingStiffness > 0.0f);
    flag(PhysicsKit::kClothDamping, m_Damping > 0.0f);
    flag(PhysicsKit::kClothGravity, m_UseGravity);
    flag(PhysicsKit::kClothSelfCollision, m_SelfCollision);
}

// Brings the render arrays up to date with what the kit wrote. The cloth's own counts are those of
// the last call and the reported ones are the kit's, so a difference is what tearing has added
// since.
void Cloth::ProcessMeshForRenderer()
{
    const uint32_t a = m_VertexCount, b = m_ReportedVertexCount;
    if (b > a)
    {
        // Vertices made by tearing: each shows its parent's texture
        // coordinates, colour and tangent.
        const uint32_t torn = b - a;
        // The first free render slot. Without a remap it equals the cloth's count. With 100 cloth
        // vertices, 120 remap entries and 3 torn vertices it is 120, and the remap grows by 100,
        // 101 and 102.
        uint32_t s = a;
        if (!m_VertexRemap.empty())
        {
            s = static_cast<uint32_t>(m_VertexRemap.size());
            for (uint32_t k = 0; k < torn; ++k)
                m_VertexRemap.push_back(static_cast<uint16_t>(a + k));
        }
        auto copyFromParents = [&](auto& array) {
            if (array.empty())
                return;
            for (uint32_t k = 0; k < torn; ++k)
            {
                const uint16_t parent = a + k < m_ParentIndices.size() ? m_ParentIndices[a + k] : 0;
                if (s + k < array.size() && parent < array.size())
                    array[s + k] = array[parent];
            }
        };
        copyFromParents(m_UV0);
        copyFromParents(m_UV1);
        copyFromParents(m_Colors);
        copyFromParents(m_Tangents);
        // Takes over the reported count so that the same torn vertices are not added again on the
        // next call.
        m_VertexCount = b;
        m_RenderVertexCount += torn;
    }
    const uint32_t c = m_IndexCount, d = m_ReportedIndexCount;
    if (!m_VertexRemap.empty())
    {
        for (size_t i = 0; i < m_VertexRemap.size() && i < m_RenderVertices.size(); ++i)
        {
            // Spreads each welded position and normal to every mesh vertex that shares it, so
            // duplicates along a seam move together.
            m_RenderVertices[i] = m_Vertices[m_VertexRemap[i]];
            m_RenderNormals[i] = m_Normals[m_VertexRemap[i]];
        }
        if (d > c)
        {
            for (uint32_t i = c; i < d && m_RenderIndexCount < m_RenderIndices.size(); ++i)
                m_RenderIndices[m_RenderIndexCount++] = m_Indices[i];
            m_IndexCount = d;
        }
    }
    else if (d > c)
    {
        // Here the renderer reads the cloth's index array itself, which the kit has already
        // extended, so only the counts have to follow.
        m_IndexCount = d;
        m_RenderIndexCount = d;
    }
}
}  // namespace Vexel
