// PhysicMaterial: a surface material of 3D physics. Each live material owns
// one kit material in the main scene; colliders name it by its kit index.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Dynamics/DynamicsScene.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class PhysicMaterial : public NamedObject
{
    VX_DECLARE_OBJECT(PhysicMaterial, NamedObject, 134, false)
    VX_DECLARE_TRANSFER_REDIRECTS(PhysicMaterial)
public:
    PhysicMaterial(MemLabelId label, ObjectCreationMode mode);
    ~PhysicMaterial() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Values.dynamicFriction, "dynamicFriction");
        transfer.Transfer(m_Values.staticFriction, "staticFriction");
        transfer.Transfer(m_Values.bounciness, "bounciness");
        transfer.Transfer(m_Values.frictionCombine, "frictionCombine");
        transfer.Transfer(m_Values.bounceCombine, "bounceCombine");
        transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
        transfer.Transfer(m_Values.dynamicFriction2, "dynamicFriction2");
        transfer.Transfer(m_Values.staticFriction2, "staticFriction2");
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    bool MainThreadCleanup() override;

    static void InitializeClass();

    // The values as stored; AwakeFromLoad pushes them into the kit.
    PhysicMaterialValues& GetValues() { return m_Values; }
    void SetFrictionDirection2(const Vector3f& direction) { m_FrictionDirection2 = direction; }
    // -1 before the first load.
    int GetMaterialIndex() const { return m_MaterialIndex; }
    void CopyMaterialToDefault() const;
    // The kit scene was replaced: forget the kit material without releasing.
    void ForgetKitMaterial() { m_MaterialIndex = -1; }

private:
    PhysicMaterialValues m_Values;
    Vector3f m_FrictionDirection2 = Vector3f::zero;
    int m_MaterialIndex = -1;
};
