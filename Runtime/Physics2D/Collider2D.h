// Collider2D: the abstract base of the 2D colliders. It owns the Box2D
// fixtures, picks the body they belong to (the nearest Rigidbody2D up the
// hierarchy, else the world's static ground body), fills material, trigger
// flag and user data, and rebuilds the fixtures whenever the collider is
// enabled, moved, rescaled, reparented or its rigidbody comes or goes.
// A concrete class only turns its geometry into shapes (CreateInternal).
#pragma once

#include <vector>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class Rigidbody2D;

class Collider2D : public Behaviour
{
    VX_DECLARE_OBJECT(Collider2D, Behaviour, 53, true)
    VX_DECLARE_TRANSFER_REDIRECTS(Collider2D)
public:
    Collider2D(MemLabelId label, ObjectCreationMode mode);
    ~Collider2D() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Material, "m_Material");
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
        transfer.Align();
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(Vexel::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass() {}
    // Registers the collider's messages for a derived class too.
    static void RegisterMessages(int classID);

    void RecreateCollider(bool keepContacts, Rigidbody2D* ignoreRigidbody);
    void Cleanup(bool keepContacts);
    void FinalizeCreate(b2FixtureDef& definition, b2Body* body, const std::vector<b2Shape*>* shapes = nullptr);
    bool CalculateColliderTransformation(Rigidbody2D* ignoreRigidbody, b2Body*& body, Matrix4x4f& matrix);
    Rigidbody2D* GetRigidbody() const;
    bool OverlapPoint(const Vector2f& point) const;
    void TransformChanged(int changes);
    void LayerChanged();

    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetMaterial(PhysicsMaterial2D* material) { m_Material = material; }
    const std::vector<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    int GetShapeInvalid() const { return m_ShapeInvalid; }
    // The z of the collider's transform: the depth queries filter on.
    float GetDepth() const;

protected:
    virtual void CreateInternal(Rigidbody2D* ignoreRigidbody) = 0;
    // What every CreateInternal starts with: false when the game object is
    // missing or inactive or there is no body; else the body and matrix.
    bool BeginCreate(Rigidbody2D* ignoreRigidbody, b2Body*& body, Matrix4x4f& matrix);
    // The game object's bounds in its own space; false without a game
    // object or anything that has bounds.
    bool GetLocalBounds(Vector3f& center, Vector3f& extent) const;
    static b2Vec2 MapPoint(const Matrix4x4f& matrix, float x, float y)
    {
        return b2Vec2(matrix.Get(0, 0) * x + matrix.Get(0, 1) * y + matrix.Get(0, 3),
                      matrix.Get(1, 0) * x + matrix.Get(1, 1) * y + matrix.Get(1, 3));
    }

    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger = false;
    std::vector<b2Fixture*> m_Fixtures;
    int m_ShapeInvalid = 0;
};
