// NavMeshAgent: joining and leaving the crowd, move requests, stopping and
// re-planning, and writing the crowd's results to the transform.
#include "Runtime/Navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Navigation/Crowd.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshQuery.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Floor for radius and height, both in the stored settings and again after scaling in
// FillAgentParams.
constexpr float kMinAgentDimension = 1e-5f;
constexpr float kAgentPi = 3.14159265358979f;
// Marks m_Heading as unset. Infinity compares equal to itself, so a plain == finds it, which NaN
// would not allow; UpdateRotation then reads the heading from the transform.
const float kNoHeading = std::numeric_limits<float>::infinity();

void OnAgentTransformChanged(void* receiver, int, MessageData& data)
{
    // The pointer is taken back as an Object first and then cast down, so any base class offset is
    // applied.
    static_cast<NavMeshAgent*>(static_cast<Object*>(receiver))->TransformChanged(static_cast<int>(data.data));
}

// Null when there is no manager. Callers test this result together with m_AgentHandle, where -1
// means the agent is outside the crowd.
dtCrowd* ManagerCrowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}
}

NavMeshAgent::~NavMeshAgent()
{
    // Does nothing if the agent has already left the crowd, because the handle is then -1.
    RemoveFromCrowdSystem();
    if (m_ManagerHandle != -1 && GetNavMeshManager() != nullptr)
        GetNavMeshManager()->UnregisterAgent(m_ManagerHandle);
}

void NavMeshAgent::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &OnAgentTransformChanged, kMessageParamInt);
}

// Restores the serialized settings only. Handles, flags, heading and destinations keep their
// values, so an agent in the crowd stays there.
void NavMeshAgent::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Speed = 3.5f;
    m_Acceleration = 8.0f;
    m_AvoidancePriority = 50;
    m_AngularSpeed = 120.0f;
    m_StoppingDistance = 0.0f;
    m_AutoTraverseOffMeshLink = m_AutoBraking = m_AutoRepath = true;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_WalkableMask = 0xffffffffu;
    m_ObstacleAvoidanceType = 4;
}

void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    // Keeps 99 - m_AvoidancePriority in FillAgentParams within 0 to 99 as well.
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, 0, 99);
    // Written so that NaN takes the fallback too.
    m_Speed = m_Speed >= 0.0f ? std::min(m_Speed, 1e15f) : 0.0f;
    m_StoppingDistance = m_StoppingDistance > 0.0f ? m_StoppingDistance : 0.0f;
    m_Acceleration = m_Acceleration > 0.0f ? m_Acceleration : 0.0f;
    m_AngularSpeed = m_AngularSpeed > 0.0f ? m_AngularSpeed : 0.0f;
    m_Height = m_Height > kMinAgentDimension ? m_Height : kMinAgentDimension;
    m_Radius = m_Radius > kMinAgentDimension ? m_Radius : kMinAgentDimension;
}

void NavMeshAgent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateActiveAgentParameters();
}

// Horizontal takes the larger of x and z, since the agent has a single radius. Signs are dropped
// so that mirrored objects keep positive sizes: scale (-2, 1, 0.5) gives horizontal 2 and vertical
// 1. Without a game object or transform both are 1.
void NavMeshAgent::CalculateDimensionScales(float& horizontal, float& vertical) const
{
    Vector3f s(1.0f, 1.0f, 1.0f);
    if (GetGameObjectPtr() != nullptr)
        if (const Transform* transform = GetGameObject().QueryComponent<Transform>())
            s = transform->GetWorldScaleLossy();
    horizontal = std::max(std::fabs(s.x), std::fabs(s.z));
    vertical = std::fabs(s.y);
}

void NavMeshAgent::FillAgentParams(dtCrowdAgentParams& params) const
{
    float horizontal = 1.0f, vertical = 1.0f;
    CalculateDimensionScales(horizontal, vertical);
    // The floor is needed again after scaling: a radius of 0.5 on an object scaled to 0 would
    // otherwise reach the crowd as 0.
    params.radius = std::max(m_Radius * horizontal, kMinAgentDimension);
    params.height = std::max(m_Height * vertical, kMinAgentDimension);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    // The scale is turned round for the crowd: setting 0 becomes 99, the default 50 becomes 49,
    // and 99 becomes 0.
    params.priority = 99 - m_AvoidancePriority;
    params.obstacleAvoidanceType = static_cast<unsigned char>(m_ObstacleAvoidanceType);
    params.walkableMask = m_WalkableMask;
    // Bit 1 is obstacle avoidance, bit 2 automatic link crossing, bit 4 braking. The defaults give
    // 1 + 2 + 4 = 7; avoidance type 0 gives 6.
    params.updateFlags = static_cast<unsigned char>((m_ObstacleAvoidanceType != 0 ? 1 : 0) |
                                                    (m_AutoTraverseOffMeshLink ? 2 : 0) | (m_AutoBraking ? 4 : 0));
}

void NavMeshAgent::UpdateActiveAgentParameters()
{
    // Runs before the crowd test so that the settings are clamped outside the crowd too. The
    // setters store raw values and rely on this: SetSpeed(-2) ends with a speed of 0.
    CheckConsistency();
    dtCrowd* crowd = ManagerCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
        return;
    dtCrowdAgentParams params;
    FillAgentParams(params);
    crowd->updateAgentParameters(m_AgentHandle, &params);
}

void NavMeshAgent::SetSpeed(float speed)
{
    m_Speed = speed;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetRadius(float radius)
{
    m_Radius = radius;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetHeight(float height)
{
    m_Height = height;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SmartReset()
{
    // The consistency pass keeps both dimensions at least 1e-5.
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // The far corner of the local box, measured from the object's origin. A box centred there
        // with extents (0.5, 1, 0.3) gives radius 0.5, height 2 and base offset 1.
        const Vector3f top = bounds.m_Center + bounds.m_Extent;
        SetRadius(std::max(top.x, top.z));
        SetHeight(2.0f * top.y);
        SetBaseOffset(top.y);
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
    SetBaseOffset(0.0f);
}

void NavMeshAgent::SetAvoidancePriority(int priority)
{
    m_AvoidancePriority = priority;
    UpdateActiveAgentParameters();
}

// The point m_BaseOffset below the origin in local space, so rotation and scale apply: with offset
// 1, vertical scale 2 and an upright object at y = 5, the ground is at y = 3. Needs a game object.
Vector3f NavMeshAgent::GetGroundPosition() const
{
    const Transform* transform = GetGameObject().QueryComponent<Transform>();
    return transform != nullptr ? transform->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f))
                                : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f NavMeshAgent::GetCrowdPosition() const
{
    dtCrowd* crowd = ManagerCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const float* p = crowd->getAgent(m_AgentHandle)->npos;
    return Vector3f(p[0], p[1], p[2]);
}

void NavMeshAgent::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr)
        return;
    // Registers once. The registration stands even if joining the crowd fails below, and
    // OnNavMeshChanged tries again for an agent that is still outside.
    if (m_ManagerHandle == -1)
        manager->RegisterAgent(*this, m_ManagerHandle);
    AddToCrowdSystem();
}

void NavMeshAgent::RemoveFromManager()
{
    RemoveFromCrowdSystem();
    if (m_ManagerHandle != -1 && GetNavMeshManager() != nullptr)
        GetNavMeshManager()->UnregisterAgent(m_ManagerHandle);
}

void NavMeshAgent::AddToCrowdSystem()
{
    NavMeshManager* manager = GetNavMeshManager();
    // Joining twice is a no-op, and agents join only while the world is playing.
    if (m_AgentHandle != -1 || !IsWorldPlaying() || manager == nullptr || GetGameObjectPtr() == nullptr)
        return;
    if (manager->GetInternalNavMeshQuery() == nullptr)
    {
        DebugStringToFile("Failed to create agent because there is no valid NavMesh", 0, __FILE__, __LINE__,
                          kLogModeWarning, GetInstanceID());
        return;
    }
    dtCrowd* crowd = manager->GetCrowd();
    dtCrowdAgentParams params;
    FillAgentParams(params);
    const Vector3f position = GetGroundPosition();
    if (!crowd->addAgent(m_AgentHandle, &position.x, &params))
    {
        // Back to -1 whatever the failed call left in the handle, since every other method reads
        // any other value as being in the crowd.
        m_AgentHandle = -1;
        DebugStringToFile("Failed to create agent because it is not close enough to the NavMesh", 0, __FILE__,
                          __LINE__, kLogModeWarning, GetInstanceID());
        return;
    }
    const dtCrowdAgent* agent = crowd->getAgent(m_AgentHandle);
    // The target starts as the polygon the agent stands on, so a first SetDestination to that same
    // polygon adjusts the target unless the path is stale.
    m_TargetPolyRef = agent->corridor.getFirstPoly();
    // Must follow addAgent: GetCrowdPosition returns zero while the handle is -1.
    // kDestinationRequested is not set here, so this starting point does not trigger automatic
    // re-planning.
    m_Destination = m_RequestedDestination = GetCrowdPosition();
    m_Heading = kNoHeading;
    float costs[NavMeshLayers::kLayerCount];
    NavMeshLayers* layers = GetNavMeshLayersPtr();
    // The agent's filter gets a cost for each layer, 1 where no layer settings exist.
    for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
        costs[i] = layers != nullptr ? layers->GetLayerCost(static_cast<unsigned int>(i)) : 1.0f;
    crowd->initializeAgentFilter(m_AgentHandle, costs, NavMeshLayers::kLayerCount);
}

void NavMeshAgent::RemoveFromCrowdSystem()
{
    if (m_AgentHandle == -1)
        return;
    if (dtCrowd* crowd = ManagerCrowd())
        crowd->removeAgent(m_AgentHandle);
    // Cleared even when the crowd is already gone. The flags and m_RequestedDestination are left
    // as they are.
    m_AgentHandle = -1;
    m_TargetPolyRef = -1;
}

// Snaps the target to the nearest polygon within the crowd's query extents and passes it on as a
// move request. Returns true only if the crowd accepts it.
bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    dtCrowd* crowd = ManagerCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
    {
        ErrorString("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh.");
        return false;
    }
    // Recorded before the lookup, so a target that fails now is still the one RepathIfStuck and
    // ReinstateInCrowdSystem ask for later.
    m_RequestedDestination = target;
    m_Flags |= kDestinationRequested;
    dtPolyRef found = 0;
    float nearest[3];
    crowd->getNavMeshQuery()->findNearestPoly(&target.x, crowd->getQueryExtents(),
                                              crowd->getAgentFilter(m_AgentHandle), &found, nearest);
    if (found == 0)
        return false;
    bool requested;
    // A new polygon, a target of -1 or a stale path needs a full request. A target that moved
    // within the same polygon only adjusts the current one. Setting m_TargetPolyRef to -1
    // beforehand therefore forces a full request.
    if (m_TargetPolyRef == -1 || m_TargetPolyRef != static_cast<long long>(found) || IsPathStale())
    {
        requested = crowd->requestMoveTarget(m_AgentHandle, found, nearest);
        if (requested)
            m_TargetPolyRef = found;
    }
    else
        requested = crowd->adjustMoveTarget(m_AgentHandle, found, nearest);
    if (!requested)
        return false;
    // Holds the snapped point, while m_RequestedDestination keeps the caller's own.
    m_Destination = Vector3f(nearest[0], nearest[1], nearest[2]);
    // An accepted destination ends an explicit stop and turns position updates back on;
    // ReinstateInCrowdSystem has to undo both.
    if (m_Flags & kStoppedExplicitly)
    {
        m_Flags &= static_cast<unsigned char>(~kStoppedExplicitly);
        SetUpdatePosition(true);
    }
    return true;
}

float NavMeshAgent::GetRemainingDistance() const
{
    dtCrowd* crowd = ManagerCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
    {
        ErrorString("\"GetRemainingDistance\" can only be called on an active agent that has been placed on a "
                    "NavMesh.");
        // Infinity keeps comparisons such as "closer than the stopping distance" false.
        return std::numeric_limits<float>::infinity();
    }
    return crowd->CalculateRemainingPath(m_AgentHandle);
}

bool NavMeshAgent::HasPath() const
{
    dtCrowd* crowd = ManagerCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr || m_TargetPolyRef == -1)
        return false;
    const dtCrowdAgent* agent = crowd->getAgent(m_AgentHandle);
    // State 2 is the one IsOnOffMeshLink tests for. State 1 counts only once the agent has at
    // least one corner to steer to.
    return agent->state == 2 || agent->state == 3 || (agent->state == 1 && agent->ncorners > 0);
}

// False outside the crowd, like the two queries below, so a false result alone does not prove that
// a path is broken.
bool NavMeshAgent::IsPathValid() const
{
    dtCrowd* crowd = ManagerCrowd();
    return m_AgentHandle != -1 && crowd != nullptr && crowd->getAgent(m_AgentHandle)->corridor.isPathValid();
}

bool NavMeshAgent::IsPathPartial() const
{
    dtCrowd* crowd = ManagerCrowd();
    return m_AgentHandle != -1 && crowd != nullptr && crowd->getAgent(m_AgentHandle)->corridor.isPathPartial();
}

bool NavMeshAgent::IsPathStale() const
{
    dtCrowd* crowd = ManagerCrowd();
    return m_AgentHandle != -1 && crowd != nullptr && crowd->getAgent(m_AgentHandle)->corridor.isPathStale();
}

unsigned int NavMeshAgent::GetInternalAnimationPolyRef() const
{
    NavMeshManager* manager = GetNavMeshManager();
    if (m_AgentHandle == -1 || manager == nullptr || manager->GetCrowd() == nullptr)
        return 0;
    return manager->GetCrowd()->getAgentAnimation(m_AgentHandle)->polyRef;
}

void NavMeshAgent::SetInternalAnimationPolyRef(unsigned int ref)
{
    NavMeshManager* manager = GetNavMeshManager();
    if (m_AgentHandle != -1 && manager != nullptr && manager->GetCrowd() != nullptr)
        manager->GetCrowd()->setAgentAnimationPolyRef(m_AgentHandle, ref);
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
    dtCrowd* crowd = ManagerCrowd();
    return m_AgentHandle != -1 && crowd != nullptr && crowd->getAgent(m_AgentHandle)->state == 2;
}

void NavMeshAgent::UpdateState()
{
    if (m_AgentHandle == -1)
        return;
    // Measured once, so that stopping and re-planning judge the same distance.
    const float remaining = GetRemainingDistance();
    StopOrResume(remaining);
    if (m_AutoRepath && (m_Flags & kDestinationRequested))
        RepathIfStuck(remaining);
}

void NavMeshAgent::StopOrResume(float remaining)
{
    // Decided afresh on each call. With a stopping distance of 0.5, 0.4 left sets the flag and 0.5
    // clears it; with the default 0, arriving at exactly 0 does not set it.
    if (remaining < m_StoppingDistance && HasPath())
        m_Flags |= kStoppedNearGoal;
    else
        m_Flags &= static_cast<unsigned char>(~kStoppedNearGoal);
    // Holding the rotation lasts no longer than the explicit stop it belongs to.
    if (!(m_Flags & kStoppedExplicitly))
        m_Flags &= static_cast<unsigned char>(~kHoldRotation);
    dtCrowd* crowd = ManagerCrowd();
    if (m_Flags & (kStoppedNearGoal | kStoppedExplicitly))
        crowd->stopAgent(m_AgentHandle);
    else
        crowd->resumeAgent(m_AgentHandle);
}

void NavMeshAgent::RepathIfStuck(float remaining)
{
    dtCrowd* crowd = ManagerCrowd();
    const float radius = crowd->getAgent(m_AgentHandle)->params.radius;
    // An invalid path is re-planned at once. A valid one must be both partial and stale, with the
    // agent within its scaled radius of the end and not on a link.
    if (!IsPathValid() || (!IsOnOffMeshLink() && IsPathPartial() && IsPathStale() && remaining <= radius))
    {
        // Without this, a target on the same polygon could be merely adjusted instead of planned
        // anew.
        m_TargetPolyRef = -1;
        SetDestination(m_RequestedDestination);
    }
}

// Position and rotation are written silently and then announced together, so listeners get one
// message with a combined mask.
void NavMeshAgent::UpdateTransform(float dt)
{
    if (m_AgentHandle == -1 || GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    int changed = 0;
    if (m_Flags & kUpdatePosition)
    {
        // Place the transform so that its ground point sits on the crowd
        // position, whatever its rotation and scale.
        const Vector3f ground = GetGroundPosition();
        const Vector3f crowd = GetCrowdPosition();
        // Moves the transform by the gap between the two points: crowd y 3.5 against ground y 3
        // raises it by 0.5.
        transform->SetPositionWithoutNotification(transform->GetPosition() + (crowd - ground));
        changed |= Transform::kPositionChanged;
    }
    if ((m_Flags & kUpdateRotation) && !(m_Flags & kHoldRotation) && UpdateRotation(*transform, dt))
        changed |= Transform::kRotationChanged;
    if (changed != 0)
        SendOwnTransformChange(*transform, changed);
}

// If the agent heard its own write, TransformChanged would push the position back into the crowd
// and discard m_Heading every frame.
void NavMeshAgent::SendOwnTransformChange(Transform& transform, int mask)
{
    // The switch is the class's, for the length of the announcement: an
    // agent below this one does not hear the move either.
    struct Deaf
    {
        MessageHandler& handler;
        explicit Deaf(MessageHandler& h) : handler(h) { handler.SetMessageHandled(kTransformChanged.messageID, kClassID, false); }
        // The destructor switches the handler back on however the scope is left.
        ~Deaf() { handler.SetMessageHandled(kTransformChanged.messageID, kClassID, true); }
    } deaf(Vexel::GameObject::GetMessageHandler());
    transform.SendTransformChanged(mask);
}

// Turns the heading, in radians, towards the velocity on the ground plane, limited by the angular
// speed.
bool NavMeshAgent::UpdateRotation(Transform& transform, float dt)
{
    if (m_Heading == kNoHeading)
        m_Heading = QuaternionToEuler(transform.GetRotation()).y;
    const float* v = ManagerCrowd()->getAgent(m_AgentHandle)->vel;
    const float speedSqr = v[0] * v[0] + v[2] * v[2];
    // Below about 0.03 units per second the direction is too weak to follow, so the rotation
    // stays.
    if (speedSqr <= 0.001f)
        return false;
    const float target = std::atan2(v[0], v[2]);
    // Takes the shorter way round. fmod leaves less than a full turn, so one correction is enough:
    // heading 3.0 and target -3.0 give -6.0, which becomes about 0.28.
    float delta = std::fmod(target - m_Heading, 2.0f * kAgentPi);
    if (delta > kAgentPi)
        delta -= 2.0f * kAgentPi;
    else if (delta <= -kAgentPi)
        delta += 2.0f * kAgentPi;
    const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float maxTurn = m_AngularSpeed * kAgentPi / 180.0f;
    // The turn slows as the gap closes. At 120 degrees per second the limit is about 2.09 rad/s; a
    // gap of 0.1 at speed 3.5 gives 0.1 * 4.5 = 0.45 rad/s, or 0.009 rad in a 0.02 s frame.
    const float step = dt * std::min(maxTurn, std::fabs(delta) * (speed + 1.0f));
    // Capped at the gap itself, so a long frame cannot overshoot the target.
    m_Heading += std::copysign(std::min(step, std::fabs(delta)), delta);
    // Pitch and roll are written as zero, so the agent stays upright.
    transform.SetRotationWithoutNotification(EulerToQuaternion(Vector3f(0.0f, m_Heading, 0.0f)));
    return true;
}

void NavMeshAgent::SetBaseOffset(float offset)
{
    m_BaseOffset = offset;
    if (m_AgentHandle == -1 || !(m_Flags & kUpdatePosition) || GetGameObjectPtr() == nullptr)
        return;
    if (Transform* transform = GetGameObject().QueryComponent<Transform>())
    {
        // GetGroundPosition already uses the new offset, so this lifts or lowers the object while
        // the agent keeps its place in the crowd.
        transform->SetPositionWithoutNotification(transform->GetPosition() + (GetCrowdPosition() - GetGroundPosition()));
        SendOwnTransformChange(*transform, Transform::kPositionChanged);
    }
}

void NavMeshAgent::SetUpdatePosition(bool on)
{
    if (((m_Flags & kUpdatePosition) != 0) == on)
        return;
    if (on)
        m_Flags |= kUpdatePosition;
    else
        m_Flags &= static_cast<unsigned char>(~kUpdatePosition);
    dtCrowd* crowd = ManagerCrowd();
    // While updates were off, the transform and the crowd may have drifted apart. The crowd is
    // moved to the transform here; otherwise the next UpdateTransform would pull the object back
    // to the crowd position.
    if (on && m_AgentHandle != -1 && crowd != nullptr)
    {
        const Vector3f ground = GetGroundPosition();
        crowd->updateAgentPosition(m_AgentHandle, &ground.x);
    }
}

// Handles moves made by others; the agent's own writes are kept from it by SendOwnTransformChange.
void NavMeshAgent::TransformChanged(int mask)
{
    dtCrowd* crowd = ManagerCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
        return;
    if (mask & Transform::kPositionChanged)
    {
        const Vector3f ground = GetGroundPosition();
        crowd->updateAgentPosition(m_AgentHandle, &ground.x);
    }
    // UpdateRotation reads the heading from the new rotation next time, instead of turning on from
    // the old one.
    if (mask & Transform::kRotationChanged)
        m_Heading = kNoHeading;
    // Radius and height in the crowd depend on the world scale.
    if (mask & Transform::kScaleChanged)
        UpdateActiveAgentParameters();
}

void NavMeshAgent::OnNavMeshChanged()
{
    if (m_AgentHandle == -1)
        AddToCrowdSystem();
    else
        ReinstateInCrowdSystem();
}

void NavMeshAgent::ReinstateInCrowdSystem()
{
    // Drops the target from before the change, so HasPath is false and the next SetDestination
    // makes a full request.
    m_TargetPolyRef = -1;
    if (!ManagerCrowd()->remapAgentPathStart(m_AgentHandle))
    {
        // The agent has no place on the changed mesh. It stays registered, and a later
        // OnNavMeshChanged can add it again.
        RemoveFromCrowdSystem();
        return;
    }
    if (m_AutoRepath && (m_Flags & kDestinationRequested))
    {
        // SetDestination can lift an explicit stop and turn position updates on. The caller did
        // not ask for either here, so both are put back to their earlier state.
        const unsigned char before = m_Flags;
        SetDestination(m_RequestedDestination);
        m_Flags = static_cast<unsigned char>((m_Flags & ~kStoppedExplicitly) | (before & kStoppedExplicitly));
        SetUpdatePosition((before & kUpdatePosition) != 0);
    }
}
