// Bodies of the terrain component's and the terrain data's native
// functions: thin layers over the terrain instance, the terrain manager and
// the terrain data.
#include "Runtime/Terrain/TerrainBindings.h"

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"

namespace
{
// Carries script calls on terrains over to native objects. Construct makes a terrain instance that
// the script side holds as a raw pointer and passes back to nearly every other call, until Cleanup
// destroys it. Enabling and disabling tie the instance to the terrain manager, whose list the
// active-terrain properties read and turn back into script components. The rest forward to the
// instance or read and write its fields; apart from Cleanup, the calls that take an instance use
// it without a null check.
ScriptingClassPtr TerrainScriptClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().terrain : nullptr;
}

// The Terrain component of the instance's game object, or null.
ScriptingObjectPtr TerrainInstanceToMonoBehaviour(TerrainInstance* instance)
{
    // A null instance is accepted because the manager's active terrain is passed in unchecked.
    Vexel::GameObject* go = instance != nullptr ? instance->GetGameObject() : nullptr;
    ScriptingClassPtr klass = TerrainScriptClass();
    if (go == nullptr || klass == nullptr)
        return ScriptingObjectPtr();
    return ScriptingGetComponentOfType(*go, klass);
}
}

// The two accessors differ on purpose: GetReference insists on a live terrain data, while GetPtr
// lets a null game object through to HasUser.
bool TerrainData_CUSTOM_HasUser(ReadOnlyScriptingObjectOfType<TerrainData> self,
                                ReadOnlyScriptingObjectOfType<Vexel::GameObject> user)
{
    return self.GetReference().HasUser(user.GetPtr());
}

// The caller owns the result and has to hand it to Terrain_CUSTOM_Cleanup. The component is
// resolved before the allocation, so a call on a destroyed component allocates nothing.
TerrainInstance* Terrain_CUSTOM_Construct(ICallTerrain self)
{
    Vexel::Component& component = self.GetReference();
    return VX_NEW_ALIGNED(TerrainInstance, kMemTerrain, 16)(component.GetGameObjectPtr());
}

void Terrain_CUSTOM_MakeSureObjectIsAlive(ICallTerrain self) { (void)self.GetPtr(); }

void Terrain_CUSTOM_Cleanup(ScriptingObjectPtr, TerrainInstance* instance)
{
    // The memory label must match the one used in Construct. Nothing in this function takes the
    // instance out of the manager; that is done in Internal_OnDisable.
    if (instance != nullptr)
        VX_DELETE(instance, kMemTerrain);
}

void Terrain_CUSTOM_Internal_OnEnable(ScriptingObjectPtr, TerrainInstance* instance)
{
    // The instance is enabled before the manager learns of it, so whatever walks the manager's
    // list finds it ready.
    instance->OnEnable();
    GetITerrainManager()->AddTerrainAndSetActive(instance);
}

void Terrain_CUSTOM_Internal_OnDisable(ScriptingObjectPtr, TerrainInstance* instance)
{
    // The reverse of enabling: the instance leaves the manager's list first, so that it is not
    // found there half shut down. Flush comes last, once the instance is disabled.
    GetITerrainManager()->RemoveTerrain(instance);
    instance->OnDisable();
    instance->Flush();
}

// The flags go through unread; their meaning is a matter between the script side and the instance.
void Terrain_CUSTOM_Internal_OnTerrainChanged(ScriptingObjectPtr, TerrainInstance* instance, int32_t flags)
{
    instance->OnTerrainChanged(flags);
}

void Terrain_CUSTOM_Internal_Flush(ScriptingObjectPtr, TerrainInstance* instance) { instance->Flush(); }

ScriptingObjectPtr Terrain_Get_Custom_PropActiveTerrain()
{
    // With no active terrain the helper receives null and the property is null as well.
    return TerrainInstanceToMonoBehaviour(GetITerrainManager()->GetActiveTerrain());
}

ScriptingArrayPtr Terrain_Get_Custom_PropActiveTerrains()
{
    // Looking up a component may run script code that enables or disables
    // terrains: the list is copied before it is walked.
    const ITerrainManager::TerrainList& active = GetITerrainManager()->GetActiveTerrains();
    const std::vector<TerrainInstance*> terrains(active.begin(), active.end());
    std::vector<ScriptingObjectPtr> components;
    components.reserve(terrains.size());
    // A terrain whose component cannot be found still adds a null element, so the array keeps the
    // length and order of the copied list.
    for (TerrainInstance* terrain : terrains)
        components.push_back(TerrainInstanceToMonoBehaviour(terrain));
    // The class sets the element type of the array, so scripts receive Terrain elements even when
    // the list is empty.
    return Scripting::CreateScriptingArrayFromScriptingObjects(components.data(), static_cast<int>(components.size()),
                                                               TerrainScriptClass());
}

ScriptingObjectPtr Terrain_CUSTOM_Internal_GetTerrainData(ScriptingObjectPtr, TerrainInstance* instance)
{
    return Scripting::ScriptingWrapperFor(instance->GetTerrainData());
}

void Terrain_CUSTOM_Internal_SetTerrainData(ScriptingObjectPtr, TerrainInstance* instance,
                                            ReadOnlyScriptingObjectOfType<TerrainData> terrainData)
{
    // A destroyed terrain data stores 0, as null does.
    instance->SetTerrainData(PPtr<TerrainData>(terrainData.GetPtr()));
}

float Terrain_CUSTOM_Internal_GetTreeDistance(ScriptingObjectPtr, TerrainInstance* instance)
{
    return instance->treeDistance;
}

void Terrain_CUSTOM_Internal_SetTreeDistance(ScriptingObjectPtr, TerrainInstance* instance, float value)
{
    // Stored as given, with no range check here. The same holds for the other setters that assign
    // straight to a field of the instance, so a limit would have to be enforced by the caller or
    // where the field is read.
    instance->treeDistance = value;
}

float Terrain_CUSTOM_Internal_GetTreeBillboardDistance(ScriptingObjectPtr, TerrainInstance* instance)
{
    return instance->treeBillboardDistance;
}

void Terrain_CUSTOM_Internal_SetTreeBillboardDistance(ScriptingObjectPtr, TerrainInstance* instance, float value)
{
    instance->treeBillboardDistance = value;
}

float Terrain_CUSTOM_Internal_GetTreeCrossFadeLength(ScriptingObjectPtr, TerrainInstance* instance)
{
    return instance->treeCrossFadeLength;
}

void Terrain_CUSTOM_Internal_SetTreeCrossFadeLength(ScriptingObjectPtr, TerrainInstance* instance, float value)
{
    instance->treeCrossFadeLength = value;
}

int32_t Terrain_CUSTOM_Internal_GetTreeMaximumFullLODCount(ScriptingObjectPtr, TerrainInstance* instance)
{
    return instance->treeMaximumFullLODCount;
}

void Terrain_CUSTOM_Internal_SetTreeMaximumFullLODCount(ScriptingObjectPtr, TerrainInstance* instance, int32_t value)
{
    instance->treeMaximumFullLODCount = value;
}

float Terrain_CUSTOM_Internal_GetDetailObjectDistance(ScriptingObjectPtr, TerrainInstance* instance)
{
    return instance->detailObjectDistance;
}

void Terrain_CUSTOM_Internal_SetDetailObjectDistance(ScriptingObjectPtr, TerrainInstance* instance, float value)
{
    instance->detailObjectDistance = value;
}

float Terrain_CUSTOM_Internal_GetDetailObjectDensity(ScriptingObjectPtr, TerrainInstance* instance)
{
    return instance->GetDetailObjectDensity();
}

void Terrain_CUSTOM_Internal_SetDetailObjectDensity(ScriptingObjectPtr, TerrainInstance* instance, float value)
{
    // Goes through a method rather than a field because of the clamp: 1.5 is kept as 1, so a
    // script may read back another value than it wrote.
    instance->SetDetailObjectDensity(value);
}

float Terrain_CUSTOM_Internal_GetHeightmapPixelError(ScriptingObjectPtr, TerrainInstance* instance)
{
    return instance->heightmapPixelError;
}

void Terrain_CUSTOM_Internal_SetHeightmapPixelError(ScriptingObjectPtr, TerrainInstance* instance, float value)
{
    instance->heightmapPixelError = value;
}

int32_t Terrain_CUSTOM_Internal_GetHeightmapMaximumLOD(ScriptingObjectPtr, TerrainInstance* instance)
{
    return instance->heightmapMaximumLOD;
}

void Terrain_CUSTOM_Internal_SetHeightmapMaximumLOD(ScriptingObjectPtr, TerrainInstance* instance, int32_t value)
{
    instance->heightmapMaximumLOD = value;
}

float Terrain_CUSTOM_Internal_GetBasemapDistance(ScriptingObjectPtr, TerrainInstance* instance)
{
    return instance->basemapDistance;
}

void Terrain_CUSTOM_Internal_SetBasemapDistance(ScriptingObjectPtr, TerrainInstance* instance, float value)
{
    instance->basemapDistance = value;
}

int32_t Terrain_CUSTOM_Internal_GetLightmapIndex(ScriptingObjectPtr, TerrainInstance* instance)
{
    // The lightmap values are reached through methods, so the instance decides how they are kept.
    return instance->GetLightmapIndex();
}

void Terrain_CUSTOM_Internal_SetLightmapIndex(ScriptingObjectPtr, TerrainInstance* instance, int32_t value)
{
    instance->SetLightmapIndex(value);
}

int32_t Terrain_CUSTOM_Internal_GetLightmapSize(ScriptingObjectPtr, TerrainInstance* instance)
{
    return instance->GetLightmapSize();
}

void Terrain_CUSTOM_Internal_SetLightmapSize(ScriptingObjectPtr, TerrainInstance* instance, int32_t value)
{
    instance->SetLightmapSize(value);
}

uint8_t Terrain_CUSTOM_Internal_GetCastShadows(ScriptingObjectPtr, TerrainInstance* instance)
{
    // Written out as exactly 1 or 0, so a script that stored the byte 2 reads back 1.
    return instance->castShadows ? 1 : 0;
}

void Terrain_CUSTOM_Internal_SetCastShadows(ScriptingObjectPtr, TerrainInstance* instance, uint8_t value)
{
    instance->castShadows = value != 0;
}

ScriptingObjectPtr Terrain_CUSTOM_Internal_GetMaterialTemplate(ScriptingObjectPtr, TerrainInstance* instance)
{
    // The cast resolves the stored reference to a material at the time of the call, and the
    // wrapper is made from that result.
    return Scripting::ScriptingWrapperFor(static_cast<Vexel::Material*>(instance->materialTemplate));
}

void Terrain_CUSTOM_Internal_SetMaterialTemplate(ScriptingObjectPtr, TerrainInstance* instance,
                                                 ReadOnlyScriptingObjectOfType<Vexel::Material> material)
{
    // Kept as a PPtr, as the terrain data is, not as a raw pointer. The instance does not become
    // the owner of the material.
    instance->materialTemplate = PPtr<Vexel::Material>(material.GetPtr());
}

uint8_t Terrain_CUSTOM_Internal_GetDrawTreesAndFoliage(ScriptingObjectPtr, TerrainInstance* instance)
{
    return instance->drawTreesAndFoliage ? 1 : 0;
}

void Terrain_CUSTOM_Internal_SetDrawTreesAndFoliage(ScriptingObjectPtr, TerrainInstance* instance, uint8_t value)
{
    instance->drawTreesAndFoliage = value != 0;
}

uint8_t Terrain_CUSTOM_Internal_GetCollectDetailPatches(ScriptingObjectPtr, TerrainInstance* instance)
{
    return instance->collectDetailPatches ? 1 : 0;
}

void Terrain_CUSTOM_Internal_SetCollectDetailPatches(ScriptingObjectPtr, TerrainInstance* instance, uint8_t value)
{
    instance->collectDetailPatches = value != 0;
}

int32_t Terrain_CUSTOM_GetEditorRenderFlags(ScriptingObjectPtr, TerrainInstance* instance)
{
    return instance->editorRenderFlags;
}

void Terrain_CUSTOM_SetEditorRenderFlags(ScriptingObjectPtr, TerrainInstance* instance, int32_t flags)
{
    // Replaces the whole set of flags. To change one bit, a caller has to read the current value,
    // alter it and write it back.
    instance->editorRenderFlags = flags;
}

// Structure arguments such as this position arrive by reference, here and in the two tree calls
// below; they are const, so the script's value is not changed.
float Terrain_CUSTOM_INTERNAL_CALL_Internal_SampleHeight(ScriptingObjectPtr, TerrainInstance* instance,
                                                         const Vector3f& position)
{
    return instance->SampleHeight(position);
}

void Terrain_CUSTOM_Internal_ApplyDelayedHeightmapModification(ScriptingObjectPtr, TerrainInstance* instance)
{
    instance->ApplyDelayedHeightmapModification();
}

void Terrain_CUSTOM_INTERNAL_CALL_Internal_AddTreeInstance(ScriptingObjectPtr, TerrainInstance* instance,
                                                           const TreeInstance& tree)
{
    instance->AddTreeInstance(tree);
}

// The position has two components, unlike the three of SampleHeight. Position, radius and
// prototype index are handed on unchecked, so special values are for the instance to interpret.
void Terrain_CUSTOM_INTERNAL_CALL_Internal_RemoveTrees(ScriptingObjectPtr, TerrainInstance* instance,
                                                       const Vector2f& position, float radius, int32_t prototypeIndex)
{
    instance->RemoveTrees(position, radius, prototypeIndex);
}

// The order is left, top, right, bottom. All four have the same type, so a swapped pair would
// compile without complaint. The pointers are passed on as they come, and the call is made on this
// one instance only.
void Terrain_CUSTOM_Internal_SetNeighbors(ScriptingObjectPtr, TerrainInstance* instance, TerrainInstance* left,
                                          TerrainInstance* top, TerrainInstance* right, TerrainInstance* bottom)
{
    instance->SetNeighbors(left, top, right, bottom);
}

// Returns a copy, so changing the result does not move the terrain.
Vector3f Terrain_CUSTOM_Internal_GetPosition(ScriptingObjectPtr, TerrainInstance* instance)
{
    return instance->GetPosition();
}
