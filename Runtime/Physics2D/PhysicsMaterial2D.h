// PhysicsMaterial2D: the friction and bounciness 2D colliders give their
// fixtures.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Keeps two stored surface values, 0.4 and 0 by default; CheckConsistency turns negative or NaN
// values into 0 and caps large ones at 100000.
class PhysicsMaterial2D : public NamedObject
{
    VX_DECLARE_OBJECT(PhysicsMaterial2D, NamedObject, 62, false)
    VX_DECLARE_TRANSFER_REDIRECTS(PhysicsMaterial2D)
public:
    PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(friction, "friction", 2048);
        transfer.Transfer(bounciness, "bounciness", 2048);
    }

    void CheckConsistency() override;
    void Reset() override;

    // The same defaults as in Reset, so a material that was never reset starts out equal to one
    // that was.
    float friction = 0.4f;
    float bounciness = 0.f;
};
