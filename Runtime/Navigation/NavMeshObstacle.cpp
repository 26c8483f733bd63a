// NavMeshObstacle: joining the crowd or the carving system, following the
// transform, and deciding when a carving obstacle has moved far enough to
// be carved again.
#include "Runtime/Navigation/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Navigation/Crowd.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshManager.h"

namespace
{
// Keeps an obstacle either as a crowd entry that follows its transform or as a carving entry that
// cuts the mesh, and switches it between the two when the carve flag changes. A handle of -1 means
// not registered in the manager, the crowd or the carving system respectively. Transform messages
// collect status bits; NeedsRebuild weighs them against the pose of the last carve, and
// WillRebuildNavmesh records the new pose and clears them. The constant here is the lower limit
// for both radius and height.
constexpr float kMinObstacleDimension = 1e-5f;

void OnObstacleTransformChanged(void* receiver, int, MessageData& data)
{
    // The void pointer is taken back to Object first and only then cast down, so that the compiler
    // can apply any offset between the base and the obstacle.
    static_cast<NavMeshObstacle*>(static_cast<Object*>(receiver))->TransformChanged(static_cast<int>(data.data));
}

void OnObstacleVelocityChanged(void* receiver, int, MessageData& data)
{
    // The message's data field carries the address of the vector, not the vector itself.
    const auto* velocity = reinterpret_cast<const Vector3f*>(data.data);
    if (velocity != nullptr)
        static_cast<NavMeshObstacle*>(static_cast<Object*>(receiver))->SetVelocity(*velocity);
}

float SqrLength3(const Vector3f& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The rotation angle that takes a to b, in radians.
float AngleBetween(const Quaternionf& a, const Quaternionf& b)
{
    // q and -q are the same rotation, hence the absolute value. The cap at 1 keeps rounding from
    // making acos return NaN. A quarter turn has a dot of about 0.707, so acos gives 0.785 and the
    // result is 1.571.
    const float d = std::min(1.0f, std::fabs(Dot(a, b)));
    return 2.0f * std::acos(d);
}
}

NavMeshObstacle::~NavMeshObstacle()
{
    // A carving entry points at this obstacle; it must not outlive it.
    NavMeshManager* manager = GetNavMeshManager();
    if (m_CarveHandle != -1 && manager != nullptr && manager->GetCarvingSystem() != nullptr)
        manager->GetCarvingSystem()->RemoveObstacle(m_CarveHandle);
    // The manager's list holds a plain pointer to this obstacle, so the entry has to go before the
    // memory does.
    if (m_ManagerHandle != -1 && manager != nullptr)
        manager->UnregisterObstacle(m_ManagerHandle);
}

void NavMeshObstacle::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &OnObstacleTransformChanged,
                                              kMessageParamInt);
    Vexel::GameObject::RegisterMessageHandler(kClassID, kDidVelocityChange, &OnObstacleVelocityChanged,
                                              kMessageParamVelocity);
}

int NavMeshObstacle::CalculateSupportedMessages()
{
    return Vexel::kSupportsVelocityChanged;
}

void NavMeshObstacle::SmartReset()
{
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // Measures from the object's origin to the upper corner of its local bounds. Bounds
        // centred on the origin with extent (0.5, 1, 0.3) give radius 0.5 and height 2.
        const Vector3f top = bounds.m_Center + bounds.m_Extent;
        SetRadius(std::max(top.x, top.z));
        SetHeight(2.0f * top.y);
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_MoveThreshold = 0.0f;
    m_Carve = false;
}

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN fails every comparison: it becomes the smallest value as well.
    m_Radius = m_Radius >= kMinObstacleDimension ? m_Radius : kMinObstacleDimension;
    m_Height = m_Height >= kMinObstacleDimension ? m_Height : kMinObstacleDimension;
    // Zero is allowed: any measured change above zero then causes a new carve. NaN becomes zero.
    m_MoveThreshold = m_MoveThreshold >= 0.0f ? m_MoveThreshold : 0.0f;
}

void NavMeshObstacle::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading may have changed m_Carve or the size, so a registered obstacle changes sides if
    // needed and in any case is marked for a new carve.
    if (m_ManagerHandle != -1)
        AddOrRemoveObstacle();
    if (m_ObstacleHandle != -1)
    {
        WriteCrowdPosition();
        WriteCrowdDimensions();
    }
}

void NavMeshObstacle::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr)
        return;
    if (m_ManagerHandle == -1)
        manager->RegisterObstacle(*this, m_ManagerHandle);
    // The crowd is tried first, and AddOrRemoveObstacle then moves a carving obstacle out of it.
    // Without a carving system, the obstacle therefore stays in the crowd.
    AddToCrowdSystem();
    AddOrRemoveObstacle();
}

void NavMeshObstacle::RemoveFromManager()
{
    // Done before the manager check, because it resets the crowd handle even when the manager has
    // gone.
    RemoveFromCrowdSystem();
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr)
        return;
    if (m_ManagerHandle != -1)
        manager->UnregisterObstacle(m_ManagerHandle);
    if (m_CarveHandle != -1 && manager->GetCarvingSystem() != nullptr)
        manager->GetCarvingSystem()->RemoveObstacle(m_CarveHandle);
}

void NavMeshObstacle::AddToCrowdSystem()
{
    NavMeshManager* manager = GetNavMeshManager();
    // A carving obstacle is never also a crowd obstacle.
    if (m_ObstacleHandle != -1 || m_CarveHandle != -1 || !IsWorldPlaying() || manager == nullptr ||
        manager->GetCrowd() == nullptr || manager->GetInternalNavMeshQuery() == nullptr)
        return;
    // A refused entry ends here. A new one knows nothing of this obstacle yet, so both position
    // and dimensions are written at once.
    if (!manager->GetCrowd()->AddObstacle(m_ObstacleHandle))
        return;
    WriteCrowdPosition();
    WriteCrowdDimensions();
}

void NavMeshObstacle::RemoveFromCrowdSystem()
{
    if (m_ObstacleHandle == -1)
        return;
    NavMeshManager* manager = GetNavMeshManager();
    if (manager != nullptr && manager->GetCrowd() != nullptr)
        manager->GetCrowd()->RemoveObstacle(m_ObstacleHandle);
    // Cleared even if the crowd no longer exists; a stale handle would stop AddToCrowdSystem from
    // joining the next one.
    m_ObstacleHandle = -1;
}

void NavMeshObstacle::AddOrRemoveObstacle()
{
    NavMeshManager* manager = GetNavMeshManager();
    NavMeshCarving* carving = manager != nullptr ? manager->GetCarvingSystem() : nullptr;
    if (carving == nullptr)
        return;
    if (m_Carve && m_CarveHandle == -1)
    {
        carving->AddObstacle(*this, m_CarveHandle);
        RemoveFromCrowdSystem();
    }
    else if (!m_Carve && m_CarveHandle != -1)
    {
        // The carving entry has to go first, since AddToCrowdSystem returns early while
        // m_CarveHandle is set.
        carving->RemoveObstacle(m_CarveHandle);
        AddToCrowdSystem();
    }
    // Set even when neither branch ran, so that an obstacle which was already carving is carved
    // again with its new values.
    m_Status |= kForceRebuild;
}

void NavMeshObstacle::SetCarving(bool carve)
{
    if (carve == m_Carve)
        return;
    m_Carve = carve;
    // Before registration only the flag is stored; AddToManager acts on it later.
    if (m_ManagerHandle != -1)
        AddOrRemoveObstacle();
}

void NavMeshObstacle::SetRadius(float radius)
{
    // Written as >= so that NaN also falls to the minimum. The crowd is updated at once if the
    // obstacle is in it.
    m_Radius = radius >= kMinObstacleDimension ? radius : kMinObstacleDimension;
    WriteCrowdDimensions();
}

void NavMeshObstacle::SetHeight(float height)
{
    m_Height = height >= kMinObstacleDimension ? height : kMinObstacleDimension;
    WriteCrowdDimensions();
}

void NavMeshObstacle::SetVelocity(const Vector3f& velocity)
{
    m_Velocity = velocity;
    NavMeshManager* manager = GetNavMeshManager();
    // Passes the address of x as an array of three floats, which relies on x, y and z lying next
    // to each other.
    if (m_ObstacleHandle != -1 && manager != nullptr && manager->GetCrowd() != nullptr)
        manager->GetCrowd()->SetObstacleVelocity(m_ObstacleHandle, &m_Velocity.x);
}

Vector3f NavMeshObstacle::GetScaledDimensions() const
{
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (GetGameObjectPtr() != nullptr)
        if (const Transform* transform = GetGameObject().QueryComponent<Transform>())
            scale = transform->GetWorldScaleLossy();
    // The larger horizontal scale is used so that the round shape covers the object, and the
    // absolute values keep a mirrored object's size positive. Radius 0.5 and height 2 at scale (2,
    // 3, -4) give 2 and 6.
    const float radius = m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    return Vector3f(radius, m_Height * std::fabs(scale.y), radius);
}

void NavMeshObstacle::WriteCrowdPosition()
{
    NavMeshManager* manager = GetNavMeshManager();
    if (m_ObstacleHandle == -1 || manager == nullptr || manager->GetCrowd() == nullptr || GetGameObjectPtr() == nullptr)
        return;
    if (const Transform* transform = GetGameObject().QueryComponent<Transform>())
    {
        const Vector3f position = transform->GetPosition();
        manager->GetCrowd()->SetObstaclePosition(m_ObstacleHandle, &position.x);
    }
}

void NavMeshObstacle::WriteCrowdDimensions()
{
    NavMeshManager* manager = GetNavMeshManager();
    if (m_ObstacleHandle == -1 || manager == nullptr || manager->GetCrowd() == nullptr)
        return;
    const Vector3f dimensions = GetScaledDimensions();
    const float radiusAndHeight[2] = {dimensions.x, dimensions.y};
    manager->GetCrowd()->SetObstacleDimensions(m_ObstacleHandle, radiusAndHeight);
}

void NavMeshObstacle::TransformChanged(int mask)
{
    // The bits add up over several messages and stay until the next carve clears them, so no
    // change in between is lost.
    if (mask & Transform::kPositionChanged)
        m_Status |= kPositionMoved;
    if (mask & Transform::kRotationChanged)
        m_Status |= kRotated;
    if (mask & Transform::kScaleChanged)
        m_Status |= kScaled;
    // A carving obstacle stops here: its moves only matter when NeedsRebuild looks at the bits.
    if (m_ObstacleHandle == -1)
        return;
    // Rotation is not passed on, as the crowd is given only a position, a radius and a height.
    if (mask & Transform::kPositionChanged)
        WriteCrowdPosition();
    if (mask & Transform::kScaleChanged)
        WriteCrowdDimensions();
}

bool NavMeshObstacle::NeedsRebuild() const
{
    if (m_Status == 0)
        return false;
    // Tested before the transform is needed, so a forced rebuild does not depend on any distance.
    if (m_Status & kForceRebuild)
        return true;
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return false;
    // Squared once, so that the tests below can compare squared lengths. Each kind of change is
    // held against it on its own; they are not added together.
    const float threshold = m_MoveThreshold * m_MoveThreshold;
    // Measured from the last carved position and not from the previous frame, so slow drift still
    // triggers a carve in the end.
    if ((m_Status & kPositionMoved) && SqrLength3(transform->GetPosition() - m_LastCarvedPosition) > threshold)
        return true;
    if (m_Status & kRotated)
    {
        const float angle = AngleBetween(m_LastCarvedRotation, transform->GetRotation());
        // Angle times size is the arc swept by the outermost point, estimated on the high side. An
        // angle of 0.1, squared size 4 and scale (1, 1, 1) give 0.01 * 4 * 3 = 0.12, above the
        // 0.09 of a threshold of 0.3.
        if (angle * angle * m_LastCarveSizeSqr * SqrLength3(m_LastCarvedScale) > threshold)
            return true;
    }
    // Estimates how far the surface moved: the size times the change in scale since the last
    // carve.
    if ((m_Status & kScaled) &&
        m_LastCarveSizeSqr * SqrLength3(m_LastCarvedScale - transform->GetWorldScaleLossy()) > threshold)
        return true;
    return false;
}

void NavMeshObstacle::WillRebuildNavmesh(NavMeshCarveData& carveData)
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    AABB local;
    // The bounds win over the radius and height, which serve only when the object has none. Either
    // way the size is unscaled; the matrix below places it in the world.
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), local))
        carveData.size = local.m_Extent;
    else
        carveData.size = Vector3f(m_Radius, m_Height, m_Radius);
    if (transform != nullptr)
    {
        carveData.transform = transform->GetLocalToWorldMatrix();
        // Must be the same pose as the matrix handed out, because NeedsRebuild measures later
        // changes from it.
        m_LastCarvedPosition = transform->GetPosition();
        m_LastCarvedRotation = transform->GetRotation();
        m_LastCarvedScale = transform->GetWorldScaleLossy();
    }
    m_LastCarveSizeSqr = SqrLength3(carveData.size);
    // Cleared once the pose is stored; from here on only new changes count towards the next carve.
    m_Status = 0;
}

void NavMeshObstacle::OnNavMeshChanged()
{
    // Has an effect only for an obstacle that is not carving, since one with a carve handle is
    // turned away.
    AddToCrowdSystem();
    // The new mesh does not yet have this obstacle's hole, so it must be carved however little the
    // obstacle has moved.
    m_Status |= kForceRebuild;
}

// The manager calls this while the old crowd still exists. The registration and any carving entry
// are kept for the next mesh.
void NavMeshObstacle::OnNavMeshCleanup() { RemoveFromCrowdSystem(); }
