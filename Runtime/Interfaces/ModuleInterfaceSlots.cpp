// The slots of the module interfaces: plain pointers without ownership,
// written while the engine starts and stops on the main thread and read
// afterwards. A null slot means the module is absent and callers skip the
// work.
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Interfaces/IEngineAreas.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/IRectTransforms.h"
#include "Runtime/Interfaces/IScriptComponents.h"
#include "Runtime/Interfaces/ITerrainManager.h"

#include <vector>

namespace
{
// A null constant is set before any constructor of a static object runs, so a getter called that
// early returns null, not a random pointer.
IAudio* gAudio = nullptr;
IPhysics* gPhysics = nullptr;
IPhysics2D* gPhysics2D = nullptr;
IRaycast* gRaycast = nullptr;
ITerrainManager* gTerrainManager = nullptr;
IAnimation* gAnimation = nullptr;
IAnimationStateNetworkProvider* gAnimationStateNetworkProvider = nullptr;
IEngineAreas* gEngineAreas = nullptr;
IScriptComponents* gScriptComponents = nullptr;
IRectTransforms* gRectTransforms = nullptr;

// Made on first use: areas join from their static objects, in whatever
// order the program's files are initialised.
std::vector<EngineAreaHooks>& JoinedEngineAreas()
{
    static std::vector<EngineAreaHooks> joined;
    return joined;
}
}

// The result is always true, which lets the call stand as the initialiser of a static object.
// Hooks are neither merged nor removed: a pair that joins twice runs twice.
bool AddEngineAreaHooks(EngineAreaHooks hooks)
{
    JoinedEngineAreas().push_back(hooks);
    return true;
}

// Runs the hooks in joining order. Across source files the language leaves that order open, so no
// start hook may count on another having run. A hook must not add hooks itself, since growing the
// vector breaks this loop.
void StartJoinedEngineAreas()
{
    for (const EngineAreaHooks& hooks : JoinedEngineAreas())
        if (hooks.start != nullptr)
            hooks.start();
}

// Goes through the areas in the same order as the start, not in reverse, and keeps the list, so a
// later start would run the same hooks again.
void CleanupJoinedEngineAreas()
{
    for (const EngineAreaHooks& hooks : JoinedEngineAreas())
        if (hooks.cleanup != nullptr)
            hooks.cleanup();
}

IAudio* GetIAudio() { return gAudio; }
// Here as in the setters below, the former pointer is only overwritten, never deleted; passing
// null empties the slot.
void SetIAudio(IAudio* audio) { gAudio = audio; }

IPhysics* GetIPhysics() { return gPhysics; }
void SetIPhysics(IPhysics* physics) { gPhysics = physics; }

IPhysics2D* GetIPhysics2D() { return gPhysics2D; }
void SetIPhysics2D(IPhysics2D* physics) { gPhysics2D = physics; }

IRaycast* GetRaycastInterface() { return gRaycast; }
void SetRaycastInterface(IRaycast* raycast) { gRaycast = raycast; }

ITerrainManager* GetITerrainManager() { return gTerrainManager; }
void SetITerrainManager(ITerrainManager* manager) { gTerrainManager = manager; }

IAnimation* GetAnimationInterface() { return gAnimation; }
void SetAnimationInterface(IAnimation* animation) { gAnimation = animation; }

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider() { return gAnimationStateNetworkProvider; }
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider) { gAnimationStateNetworkProvider = provider; }

// Has no slot and no setter: callers always get null.
IClusterRenderer* GetIClusterRenderer() { return nullptr; }

IEngineAreas* GetIEngineAreas() { return gEngineAreas; }
void SetIEngineAreas(IEngineAreas* areas) { gEngineAreas = areas; }

IScriptComponents* GetIScriptComponents() { return gScriptComponents; }
void SetIScriptComponents(IScriptComponents* scripts) { gScriptComponents = scripts; }

IRectTransforms* GetIRectTransforms() { return gRectTransforms; }
void SetIRectTransforms(IRectTransforms* rectTransforms) { gRectTransforms = rectTransforms; }
