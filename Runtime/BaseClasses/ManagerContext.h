// The manager context: the one table of 22 manager slots (0-16 global
// managers, 17-21 level managers) and, beside each, the class id of the
// manager it holds; plus the loading, checking and resetting of managers.
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

class ManagerContext
{
public:
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager,
        kTagManager,
        kAudioManager,
        kScriptMapper,
        kMonoManager,
        kGraphicsSettings,
        kTimeManager,
        kDelayedCallManager,
        kPhysicsManager,
        kBuildSettings,
        kQualitySettings,
        kResourceManager,
        kNetworkManager,
        kMasterServerInterface,
        kNavMeshLayers,
        kPhysics2DSettings,
        kGlobalManagerCount,
        kSceneSettings = kGlobalManagerCount,
        kRenderSettings,
        kHaloManager,
        kLightmapSettings,
        kNavMeshSettings,
        kManagerCount
    };

    // Looks the slots' class names up in the class registry.
    void InitializeClasses();

    Object* m_Managers[kManagerCount] = {};
    int m_ManagerClassIDs[kManagerCount] = {};
};

// (class id, instance id) pairs sorted by class id.
typedef std::vector<std::pair<int, int>> ManagerList;

void ManagerContextInitializeClasses();
ManagerContext& GetManagerContext();
Object& GetManagerFromContext(int slot);
Object* GetManagerPtrFromContext(int slot);
Object* GetGameManagerIfExists(int slot);
void SetManagerPtrInContext(int slot, Object* manager);
bool IsManagerContextAvailable(int slot);
bool IsWorldPlaying();

std::string PlayerLoadSettingsAndInput(const std::string& path);
void ExtractGlobalManagers(const std::string& path, ManagerList& managers);
Object* LoadManager(const ManagerList& managers, int classID);
std::string PlayerLoadGlobalManagers(const std::string& path);
std::string ResetManagerContextFromLoaded();
// Refills every slot after a scene or data load: awakens the loaded
// managers, then places one per slot, making a missing one from code.
void LoadManagers(AwakeFromLoadQueue* awakeQueue);
void CollectLevelGameManagers(std::vector<int>& instanceIDs);
// Destroys the context's level managers; each one's destructor clears its
// slot.
void DestroyLevelManagers();
