// NavMeshObstacle: an upright cylinder that agents keep clear of. Without
// carving it is a moving obstacle of the crowd; with carving it cuts its
// box out of the mesh through the carving system once it has moved further
// than its threshold, and is then no crowd obstacle.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

struct NavMeshCarveData;

class NavMeshObstacle : public Behaviour
{
    VX_DECLARE_OBJECT(NavMeshObstacle, Behaviour, 208, false)
    VX_DECLARE_TRANSFER_REDIRECTS(NavMeshObstacle)
public:
    enum
    {
        kPositionMoved = 1,
        kRotated = 2,
        kScaled = 4,
        kForceRebuild = 8
    };

    NavMeshObstacle(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~NavMeshObstacle() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
        transfer.Transfer(m_Carve, "m_Carve");
        transfer.Align();
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Fitted to the game object's own bounds.
    void SmartReset() override;
    // The velocity a physics body reports with "OnDidVelocityChange".
    int CalculateSupportedMessages() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void SetRadius(float radius);
    void SetHeight(float height);
    void SetVelocity(const Vector3f& velocity);
    void SetMoveThreshold(float threshold) { m_MoveThreshold = threshold < 0.0f ? 0.0f : threshold; }
    // Moves the obstacle between the crowd and the carving system.
    void SetCarving(bool carve);
    bool GetCarving() const { return m_Carve; }
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    // (radius, height, radius) scaled by the world scale.
    Vector3f GetScaledDimensions() const;
    const Vector3f& GetVelocity() const { return m_Velocity; }

    bool NeedsRebuild() const;
    void WillRebuildNavmesh(NavMeshCarveData& carveData);
    void OnNavMeshChanged();
    void OnNavMeshCleanup();
    void TransformChanged(int mask);

    int& GetManagerHandle() { return m_ManagerHandle; }
    int& GetCarveHandle() { return m_CarveHandle; }
    int GetCrowdHandle() const { return m_ObstacleHandle; }
    int GetStatus() const { return m_Status; }

private:
    void AddToCrowdSystem();
    void RemoveFromCrowdSystem();
    void AddOrRemoveObstacle();
    void WriteCrowdPosition();
    void WriteCrowdDimensions();

    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    float m_MoveThreshold = 0.0f;
    bool m_Carve = false;

    int m_ManagerHandle = -1;
    int m_ObstacleHandle = -1;
    int m_CarveHandle = -1;
    Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
    Vector3f m_LastCarvedPosition{0.0f, 0.0f, 0.0f};
    Quaternionf m_LastCarvedRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3f m_LastCarvedScale{1.0f, 1.0f, 1.0f};
    float m_LastCarveSizeSqr = 0.0f;
    unsigned char m_Status = kForceRebuild;
};
