// GraphicsSettings: the global manager in slot 6 of the manager context,
// one of the managers every main data file must hold. This build has no
// graphics device, so the manager stores nothing beyond its base yet.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class GraphicsSettings : public GlobalGameManager
{
    VX_DECLARE_OBJECT(GraphicsSettings, GlobalGameManager, 30, false)
    VX_DECLARE_TRANSFER_REDIRECTS(GraphicsSettings)
public:
    GraphicsSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
