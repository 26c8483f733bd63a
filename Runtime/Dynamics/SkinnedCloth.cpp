// The skinned cloth and the cloth scenes it is simulated in.
#include "Runtime/Dynamics/SkinnedCloth.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Threads/JobScheduler.h"

namespace Vexel
{
namespace
{
// One slot. It owns its scene but not the cloths: a cloth is listed from the moment Create gets a
// kit cloth in this scene until its Cleanup.
struct ClothingScene
{
    std::unique_ptr<PhysicsKit::Scene> scene;
    std::vector<SkinnedCloth*> cloths;
};

// The slots of the cloth scenes; an empty slot has no scene.
std::vector<ClothingScene>& ClothingScenes()
{
    static std::vector<ClothingScene> scenes;
    return scenes;
}

// Written on the main thread before the jobs start, which then only read it. Zero makes the next
// frame's delta count whole instead of being blended in.
float gClothingSmoothedFrameTime = 0.0f;
std::vector<SkinnedMeshRenderer*> gClothingRenderers;

ClothingScene* FindClothingScene(const PhysicsKit::Scene* scene)
{
    // An empty slot holds a null scene, so without this test a cloth that is in no scene would
    // match the first empty slot.
    if (scene == nullptr)
        return nullptr;
    for (ClothingScene& entry : ClothingScenes())
        if (entry.scene.get() == scene)
            return &entry;
    return nullptr;
}

uint32_t ClothingParticles(const ClothingScene& entry)
{
    uint32_t count = 0;
    for (const SkinnedCloth* cloth : entry.cloths)
        count += cloth->GetVertexCount();
    return count;
}

// Job body for one slot; it also runs directly on the main thread when no job could be submitted.
// It touches only its own entry's scene and cloths, so several slots can run at once.
void* SimulateClothingScene(void* data)
{
    ClothingScene& entry = *static_cast<ClothingScene*>(data);
    const float frame = gClothingSmoothedFrameTime;
    // Written this way round so that a NaN is turned away as well as zero and negative times; the
    // division below needs a positive frame.
    if (!(frame > 0.0f))
        return nullptr;
    // The cloths step once a frame: gravity and their accelerations are
    // scaled so that they feel what a fixed step would.
    const float r = GetTimeManager().GetFixedDeltaTime() / frame;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f(0, -9.81f, 0);
    // With a fixed step of 0.02 and a frame of 0.01, r is 2: gravity of -9.81 becomes -19.62 and
    // adds -0.1962 to the speed in this frame, the same as -9.81 over one fixed step.
    entry.scene->setGravity(ToKit(gravity * r));
    for (SkinnedCloth* cloth : entry.cloths)
    {
        if (PhysicsKit::Cloth* kit = cloth->GetKitCloth())
        {
            const PhysicsKit::Vec3 a = kit->getExternalAcceleration();
            // The factor goes onto the acceleration the kit cloth already holds, which is the one
            // LateUpdate hands it.
            kit->setExternalAcceleration({a.x * r, a.y * r, a.z * r});
        }
    }
    entry.scene->simulate(frame);
    entry.scene->fetchResults();
    for (SkinnedCloth* cloth : entry.cloths)
        cloth->ReadBackSkinnedBuffers();
    return nullptr;
}
}  // namespace

// An empty slot gets a scene and is returned at once, so cloths start to share a scene only when
// every slot has particles. With loads of 300, 120 and 120 the second slot is chosen, since a tie
// keeps the earlier one.
PhysicsKit::Scene* GetClothingScene()
{
    ClothingScene* fewest = nullptr;
    for (ClothingScene& entry : ClothingScenes())
    {
        if (entry.scene == nullptr)
            entry.scene = PhysicsKit::CreateScene({});
        const uint32_t particles = ClothingParticles(entry);
        if (particles == 0)
            return entry.scene.get();
        if (fewest == nullptr || particles < ClothingParticles(*fewest))
            fewest = &entry;
    }
    return fewest != nullptr ? fewest->scene.get() : nullptr;
}

void ResetClothingSceneSlots(int processors)
{
    // The cloths must let go of their kit cloths before clear destroys the scenes those live in.
    ReleaseClothingScenes();
    std::vector<ClothingScene>& scenes = ClothingScenes();
    scenes.clear();
    // One processor gives 1 slot, 4 give 16, and 16 would give 64 but are held to 32. Jobs and
    // lookups use pointers into this vector, so it must not be resized while they are in use.
    scenes.resize(processors < 2 ? 1u : size_t(std::min(4 * processors, kMaxClothingScenes)));
}

int GetClothingSceneSlotCount()
{
    return static_cast<int>(ClothingScenes().size());
}

int GetClothingSceneCount()
{
    int count = 0;
    for (const ClothingScene& entry : ClothingScenes())
        count += entry.scene != nullptr ? 1 : 0;
    return count;
}

void UpdateSkinnedClothes()
{
    const float delta = GetTimeManager().GetDeltaTime();
    // Each frame counts for one hundredth: after a steady 0.016, a single frame of 0.116 moves the
    // value only to 0.017. This comes before the early return, so the average keeps up while there
    // are no scenes.
    gClothingSmoothedFrameTime =
        gClothingSmoothedFrameTime == 0.0f ? delta : 0.01f * delta + 0.99f * gClothingSmoothedFrameTime;
    std::vector<ClothingScene>& scenes = ClothingScenes();
    if (GetClothingSceneCount() == 0)
        return;
    // Comes before the jobs are submitted, because the step works on the vertices and buffer
    // pointers that SetUpSkinnedBuffers stores in each cloth.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &gClothingRenderers);
    JobScheduler* scheduler = GetJobScheduler();
    const JobGroupID group = scheduler != nullptr ? scheduler->BeginGroup(static_cast<int>(scenes.size()))
                                                  : JobScheduler::kNoGroup;
    for (ClothingScene& entry : scenes)
    {
        if (entry.scene == nullptr)
            continue;
        if (entry.cloths.empty())
        {
            entry.scene.reset();
            continue;
        }
        // Without a scheduler the group is kNoGroup, so the first test also guards the null
        // pointer. A job that is refused runs here instead, and the scene is still stepped this
        // frame.
        if (group == JobScheduler::kNoGroup || !scheduler->SubmitJob(group, &SimulateClothingScene, &entry, nullptr))
            SimulateClothingScene(&entry);
    }
    // The main thread touches neither the cloths' arrays nor the renderers'
    // buffers until every job is done.
    if (group != JobScheduler::kNoGroup)
        scheduler->WaitForGroup(group);
    SkinnedMeshRenderer::UploadSkinnedClothes(gClothingRenderers);
    gClothingRenderers.clear();
}

void ReleaseClothingScenes()
{
    for (ClothingScene& entry : ClothingScenes())
    {
        // Cleanup takes the cloth out of entry.cloths, so the loop walks a copy. The scene is
        // reset only after all its cloths have gone.
        for (SkinnedCloth* cloth : std::vector<SkinnedCloth*>(entry.cloths))
            cloth->Cleanup();
        entry.scene.reset();
    }
    gClothingSmoothedFrameTime = 0.0f;
}

SkinnedCloth::SkinnedCloth(MemLabelId label, ObjectCreationMode mode)
    : Cloth(label, mode), m_RootRotationInverse(Matrix3x3f::identity), m_LateUpdateNode(this)
{
}

SkinnedCloth::~SkinnedCloth()
{
    SkinnedCloth::Cleanup();
    // The node is a member of this object, so it has to leave the manager's list before its memory
    // goes.
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
}

void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
}

void SkinnedCloth::AddToManager() { GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, -1); }

void SkinnedCloth::RemoveFromManager() { BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode); }

SkinnedMeshRenderer* SkinnedCloth::GetRenderer() const
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

Vector3f SkinnedCloth::RootPosition() const
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    return renderer != nullptr ? renderer->GetActualRootBone().GetPosition() : Vector3f::zero;
}

void SkinnedCloth::Cleanup()
{
    // Done before the base cleanup, while m_KitScene still tells which slot lists this cloth.
    if (ClothingScene* entry = FindClothingScene(m_KitScene))
        entry->cloths.erase(std::remove(entry->cloths.begin(), entry->cloths.end(), this), entry->cloths.end());
    Cloth::Cleanup();
    SkinnedMeshRenderer* renderer = GetRenderer();
    // A renderer that has meanwhile been given another cloth keeps it.
    if (renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
    m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
}

// Builds the cloth afresh for the renderer's current mesh. It may stop early or get no kit cloth;
// the object then stays valid, and the methods that use m_KitCloth test it for null.
void SkinnedCloth::Create()
{
    Cleanup();
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr || renderer->GetMesh() == nullptr)
        return;
    // Starting from the current root position keeps the first LateUpdate from reading an old
    // position as a sudden movement.
    m_LastRootPosition = RootPosition();
    m_LastRootVelocityTerm = Vector3f::zero;
    renderer->SetCloth(this);
    m_Mesh = PPtr<Mesh>(renderer->GetMesh());
    if (!SetupMeshData(false, true, 1))
        return;
    PhysicsKit::ClothDesc desc;
    SetupClothDesc(desc, false);
    desc.flags |= PhysicsKit::kClothDisableCollision;
    if (desc.clothMesh != nullptr)
    {
        m_KitScene = GetClothingScene();
        m_KitCloth = m_KitScene != nullptr ? m_KitScene->createCloth(desc) : nullptr;
        if (m_KitCloth != nullptr)
            FindClothingScene(m_KitScene)->cloths.push_back(this);
        else
            m_KitScene = nullptr;
    }
    SetupCoefficients();
    m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
    m_BufferStride = 0;
}

void SkinnedCloth::SetupCoefficients()
{
    // Vertices beyond the stored list get the default coefficients, and surplus entries are
    // dropped. This happens even without a kit cloth.
    m_Coefficients.resize(m_VertexCount);
    if (m_KitCloth == nullptr)
        return;
    std::vector<PhysicsKit::ClothConstrainCoefficients> kit(m_Coefficients.size());
    for (size_t i = 0; i < kit.size(); ++i)
    {
        // Only the maximum distance follows the blend: at 0.5 a distance of 0.05 becomes 0.025,
        // and at 0 the vertex has no room to leave its skinned position.
        const ClothConstrainCoefficients& c = m_Coefficients[i];
        // A blend of 1 hands the stored values over as they are.
        kit[i] = {m_ConstraintBlend == 1.0f ? c.maxDistance : c.maxDistance * m_ConstraintBlend, c.maxDistanceBias,
                  c.collisionSphereRadius, c.collisionSphereDistance};
    }
    m_KitCloth->setConstrainCoefficients(kit.data(), static_cast<int>(kit.size()));
}

void SkinnedCloth::SetUpSkinnedBuffers(void* positions, void* normals, void* tangents, int stride)
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr || positions == nullptr || stride < static_cast<int>(sizeof(Vector3f)))
        return;
    if (mesh != static_cast<Mesh*>(m_Mesh) || mesh->GetVertexCount() != m_VertexRemap.size())
        Create();
    // Create can fail or stop early, so the sizes are compared again before the remap is used to
    // index the buffers.
    if (m_VertexRemap.size() != mesh->GetVertexCount())
        return;
    Quaternionf rotation = renderer->GetActualRootBone().GetRotation();
    // Negating x, y and z gives the conjugate, which for a unit quaternion is the inverse
    // rotation. ReadBackSkinnedBuffers uses the matrix after the step.
    rotation.x = -rotation.x;
    rotation.y = -rotation.y;
    rotation.z = -rotation.z;
    QuaternionToMatrix(rotation, m_RootRotationInverse);
    auto at = [stride](void* base, size_t k) {
        Vector3f v;
        std::memcpy(&v, static_cast<uint8_t*>(base) + k * static_cast<size_t>(stride), sizeof(v));
        return v;
    };
    for (size_t k = 0; k < m_VertexRemap.size(); ++k)
    {
        // Where several mesh vertices map to one cloth vertex, the last one read wins: with a
        // remap of 0, 1, 1, cloth vertex 1 takes the third position.
        m_Vertices[m_VertexRemap[k]] = at(positions, k);
        if (normals != nullptr)
            m_Normals[m_VertexRemap[k]] = at(normals, k);
    }
    if (m_KitCloth != nullptr)
    {
        const auto* kitVertices = reinterpret_cast<const PhysicsKit::Vec3*>(m_Vertices.data());
        const int count = static_cast<int>(m_VertexCount);
        // Once after the cloth is enabled, the particles themselves are put on the skinned pose;
        // in other frames only their targets move and the simulation follows.
        if (m_SetPositionsNext)
        {
            m_SetPositionsNext = false;
            m_KitCloth->setPositions(kitVertices, count);
        }
        m_KitCloth->setConstrainPositions(kitVertices, count);
        if (normals != nullptr)
            m_KitCloth->setConstrainNormals(reinterpret_cast<const PhysicsKit::Vec3*>(m_Normals.data()), count);
    }
    m_SkinnedPositions = static_cast<uint8_t*>(positions);
    m_SkinnedNormals = static_cast<uint8_t*>(normals);
    m_SkinnedTangents = static_cast<uint8_t*>(tangents);
    m_BufferStride = stride;
}

void SkinnedCloth::ReadBackSkinnedBuffers()
{
    if (m_SkinnedPositions == nullptr)
        return;
    const int count = static_cast<int>(m_VertexCount);
    for (int i = 0; i < count; ++i)
    {
        // Takes out the root bone's rotation but subtracts no position. It works in place, and
        // SetUpSkinnedBuffers fills both arrays again from the next skinned pose.
        m_Vertices[static_cast<size_t>(i)] = m_RootRotationInverse.MultiplyVector3(m_Vertices[static_cast<size_t>(i)]);
        m_Normals[static_cast<size_t>(i)] = m_RootRotationInverse.MultiplyVector3(m_Normals[static_cast<size_t>(i)]);
    }
    const size_t stride = static_cast<size_t>(m_BufferStride);
    for (size_t k = 0; k < m_VertexRemap.size(); ++k)
    {
        std::memcpy(m_SkinnedPositions + k * stride, &m_Vertices[m_VertexRemap[k]], sizeof(Vector3f));
        if (m_SkinnedNormals != nullptr)
            std::memcpy(m_SkinnedNormals + k * stride, &m_Normals[m_VertexRemap[k]], sizeof(Vector3f));
        if (m_SkinnedTangents != nullptr)
        {
            Vector3f t;
            // Tangents are not simulated, only turned like the rest. Three floats are rewritten,
            // so whatever follows them within the stride is left alone.
            std::memcpy(&t, m_SkinnedTangents + k * stride, sizeof(t));
            t = m_RootRotationInverse.MultiplyVector3(t);
            std::memcpy(m_SkinnedTangents + k * stride, &t, sizeof(t));
        }
    }
}

void SkinnedCloth::LateUpdate()
{
    if (m_KitCloth != nullptr)
    {
        Rand& rand = GetClothRand();
        const float t[3] = {rand.GetFloat(), rand.GetFloat(), rand.GetFloat()};
        Vector3f a0;
        // Each axis gets its random part times 1 - 2t: the full value at t = 0, nothing at 0.5 and
        // the full negative value at 1.
        for (int axis = 0; axis < 3; ++axis)
            a0[axis] = m_ExternalAcceleration[axis] +
                       (m_RandomAcceleration[axis] * (1.0f - t[axis]) - m_RandomAcceleration[axis] * t[axis]);
        const Vector3f p = RootPosition();
        const float inverse = GetTimeManager().GetInvDeltaTime();
        // This is the root's velocity reversed, so both terms below push the cloth against the
        // motion. For a root going from rest to 2 along x in 0.02 seconds, v is -2; with the
        // default scales the drag is -2 * 2 * 0.5 = -2, d is 100, and together they give -102.
        const Vector3f v = (m_LastRootPosition - p) * inverse;
        const Vector3f d = (m_LastRootVelocityTerm - v) * inverse * m_WorldAccelerationScale;
        m_LastRootPosition = p;
        m_LastRootVelocityTerm = v;
        const Vector3f a = a0 + v * Magnitude(v) * m_WorldVelocityScale - d;
        // A value that is not finite is dropped, and the kit cloth keeps the acceleration it had.
        if (IsFiniteVector3(a))
            m_KitCloth->setExternalAcceleration(ToKit(a));
    }
    if (m_ConstraintBlend == m_TargetBlend)
        return;
    // A zero blend time jumps straight to the target, which also avoids dividing by zero below.
    if (m_BlendTime == 0.0f)
        m_ConstraintBlend = m_TargetBlend;
    else
    {
        const float step = GetTimeManager().GetDeltaTime() / m_BlendTime;
        // The clamp lands exactly on the target, so the equality test above ends the fade. With a
        // blend time of 0.1 and frames of 0.02 the step is 0.2, about five frames from 0 to 1.
        m_ConstraintBlend = m_ConstraintBlend < m_TargetBlend ? std::min(m_ConstraintBlend + step, m_TargetBlend)
                                                              : std::max(m_ConstraintBlend - step, m_TargetBlend);
    }
    SetupCoefficients();
    if (m_ConstraintBlend == 0.0f && m_TargetBlend == 0.0f)
        SetEnabled(false);
}

void SkinnedCloth::SetEnabled(bool enabled)
{
    // Enabling a cloth that is already enabled must not restart its fade.
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (!enabled)
    {
        if (renderer != nullptr)
            renderer->SetCloth(nullptr);
        return;
    }
    // The fade starts with the vertices held at their skinned positions and frees them over
    // m_BlendTime, so the cloth does not jump when it takes over.
    m_ConstraintBlend = 0.0f;
    m_TargetBlend = 1.0f;
    m_BlendTime = 0.1f;
    m_SetPositionsNext = true;
    if (renderer != nullptr)
        renderer->SetCloth(this);
    // Root movement made while the cloth was disabled is forgotten; otherwise the next LateUpdate
    // would count all of it as one frame's velocity.
    m_LastRootPosition = RootPosition();
    m_LastRootVelocityTerm = Vector3f::zero;
}
}  // namespace Vexel
