// NavMeshAgent: makes a game object walk on the scene's mesh as one agent
// of the crowd. Its settings become crowd parameters; destinations become
// move requests; it stops near the goal, re-plans a stale path and writes
// the crowd's position and heading back to its transform each frame.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

struct dtCrowdAgentParams;

class NavMeshAgent : public Behaviour
{
    VX_DECLARE_OBJECT(NavMeshAgent, Behaviour, 195, false)
    VX_DECLARE_TRANSFER_REDIRECTS(NavMeshAgent)
public:
    enum
    {
        kUpdatePosition = 1,
        kUpdateRotation = 2,
        kStoppedNearGoal = 4,
        kStoppedExplicitly = 8,
        kHoldRotation = 16,
        kDestinationRequested = 32
    };

    NavMeshAgent(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~NavMeshAgent() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Acceleration, "m_Acceleration");
        transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
        transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
        transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
        transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
        transfer.Transfer(m_AutoBraking, "m_AutoBraking");
        transfer.Transfer(m_AutoRepath, "m_AutoRepath");
        transfer.Align();
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_BaseOffset, "m_BaseOffset");
        transfer.Transfer(m_WalkableMask, "m_WalkableMask");
        transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Fitted to the game object's own bounds (radius, height, base offset).
    void SmartReset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass() {}

    bool SetDestination(const Vector3f& target);
    float GetRemainingDistance() const;
    bool HasPath() const;
    bool IsPathValid() const;
    bool IsPathPartial() const;
    bool IsPathStale() const;
    bool IsOnOffMeshLink() const;

    void SetBaseOffset(float offset);
    void SetUpdatePosition(bool on);
    void SetStoppingDistance(float distance) { m_StoppingDistance = distance > 0.0f ? distance : 0.0f; }
    void SetSpeed(float speed);
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetAvoidancePriority(int priority);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    float GetBaseOffset() const { return m_BaseOffset; }

    void FillAgentParams(dtCrowdAgentParams& params) const;
    void UpdateActiveAgentParameters();
    // (horizontal, vertical) scale of the world scale.
    void CalculateDimensionScales(float& horizontal, float& vertical) const;

    void UpdateState();
    void UpdateTransform(float dt);
    void OnNavMeshChanged();
    void RemoveFromCrowdSystem();
    // The link the agent is crossing, 0 when none or outside the crowd.
    unsigned int GetInternalAnimationPolyRef() const;
    void SetInternalAnimationPolyRef(unsigned int ref);
    void TransformChanged(int mask);

    int& GetManagerHandle() { return m_ManagerHandle; }
    int GetCrowdHandle() const { return m_AgentHandle; }
    int GetFlags() const { return m_Flags; }
    const Vector3f& GetDestination() const { return m_Destination; }
    // The crowd position; zero outside the crowd.
    Vector3f GetCrowdPosition() const;

private:
    void AddToCrowdSystem();
    void ReinstateInCrowdSystem();
    void StopOrResume(float remaining);
    void RepathIfStuck(float remaining);
    // True when it wrote the rotation.
    bool UpdateRotation(class Transform& transform, float dt);
    // Announces the agent's own write of its transform to the game object
    // and the hierarchy below, with the agent class deaf to the message.
    void SendOwnTransformChange(class Transform& transform, int mask);
    Vector3f GetGroundPosition() const;

    float m_Radius = 0.5f;
    float m_Speed = 3.5f;
    float m_Acceleration = 8.0f;
    int m_AvoidancePriority = 50;
    float m_AngularSpeed = 120.0f;
    float m_StoppingDistance = 0.0f;
    bool m_AutoTraverseOffMeshLink = true;
    bool m_AutoBraking = true;
    bool m_AutoRepath = true;
    float m_Height = 2.0f;
    float m_BaseOffset = 0.0f;
    unsigned int m_WalkableMask = 0xffffffffu;
    int m_ObstacleAvoidanceType = 4;

    Vector3f m_Destination = Vector3f::infinityVec;
    Vector3f m_RequestedDestination = Vector3f::infinityVec;
    float m_Heading = 0.0f;
    int m_AgentHandle = -1;
    int m_ManagerHandle = -1;
    long long m_TargetPolyRef = -1;
    unsigned char m_Flags = kUpdatePosition | kUpdateRotation;
};
