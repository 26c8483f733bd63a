// GraphicsSettings: the global manager in slot 6 of the manager context,
// one of the managers every main data file must hold. It lists the shaders
// the player always includes: loading the manager loads them, so shaders
// found later only by name are present.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"

class GraphicsSettings : public GlobalGameManager
{
    VX_DECLARE_OBJECT(GraphicsSettings, GlobalGameManager, 30, false)
    VX_DECLARE_TRANSFER_REDIRECTS(GraphicsSettings)
public:
    GraphicsSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    // The class hooks carry the render manager's creation and destruction.
    static void InitializeClass();
    static void CleanupClass();

    std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    }

private:
    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
};
