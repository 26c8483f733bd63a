// Module interface slots: empty at start, hold what the module registers,
// and empty again when it clears them.
#include <gtest/gtest.h>

#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/IScriptComponents.h"
#include "Runtime/Interfaces/ITerrainManager.h"

namespace
{
// The slots never call through the pointer; any distinct address will do.
template <typename T>
T* Fake()
{
    static char storage;
    return reinterpret_cast<T*>(&storage);
}

template <typename T>
void CheckSlot(T* (*get)(), void (*set)(T*))
{
    EXPECT_EQ(get(), nullptr);
    set(Fake<T>());
    EXPECT_EQ(get(), Fake<T>());
    set(nullptr);
    EXPECT_EQ(get(), nullptr);
}
}

TEST(ModuleInterfaceSlots, EmptyUntilRegisteredAndClearedAgain)
{
    CheckSlot(GetIAudio, SetIAudio);
    CheckSlot(GetIPhysics, SetIPhysics);
    CheckSlot(GetRaycastInterface, SetRaycastInterface);
    CheckSlot(GetITerrainManager, SetITerrainManager);
    CheckSlot(GetAnimationInterface, SetAnimationInterface);
    CheckSlot(GetIAnimationStateNetworkProvider, SetIAnimationStateNetworkProvider);
    CheckSlot(GetIScriptComponents, SetIScriptComponents);
}

TEST(ModuleInterfaceSlots, SlotsAreIndependent)
{
    SetIAudio(Fake<IAudio>());
    EXPECT_EQ(GetIPhysics(), nullptr);
    EXPECT_EQ(GetRaycastInterface(), nullptr);
    SetIAudio(nullptr);
}

TEST(ModuleInterfaceSlots, ClusterRendererIsAlwaysNone)
{
    EXPECT_EQ(GetIClusterRenderer(), nullptr);
}
