// The native functions behind VexelEngine.Terrain and VexelEngine.
// TerrainData, entered by the registry under their "VexelEngine.Terrain::"
// and "VexelEngine.TerrainData::" names. Every Terrain call but Construct,
// MakeSureObjectIsAlive and the two active-terrain properties takes the
// component (not used) and the terrain instance the component made.
#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

class TerrainData;
class TerrainInstance;
struct TreeInstance;
namespace Vexel
{
class Component;
class GameObject;
class Material;
}

// The script component itself.
typedef ReadOnlyScriptingObjectOfType<Vexel::Component> ICallTerrain;

// Whether the game object (null: instance id 0) uses the terrain data; a
// null or destroyed terrain data raises the null-reference exception.
bool TerrainData_CUSTOM_HasUser(ReadOnlyScriptingObjectOfType<TerrainData> self,
                                ReadOnlyScriptingObjectOfType<Vexel::GameObject> user);

// A new instance for the component's game object; a destroyed component
// raises the null-reference exception.
TerrainInstance* Terrain_CUSTOM_Construct(ICallTerrain self);
void Terrain_CUSTOM_MakeSureObjectIsAlive(ICallTerrain self);
// Destroys the instance; null is allowed.
void Terrain_CUSTOM_Cleanup(ScriptingObjectPtr self, TerrainInstance* instance);
// A user of its terrain data, then the manager's active terrain.
void Terrain_CUSTOM_Internal_OnEnable(ScriptingObjectPtr self, TerrainInstance* instance);
// Out of the manager, no longer a user, then its renderers dropped.
void Terrain_CUSTOM_Internal_OnDisable(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_Internal_OnTerrainChanged(ScriptingObjectPtr self, TerrainInstance* instance, int32_t flags);
void Terrain_CUSTOM_Internal_Flush(ScriptingObjectPtr self, TerrainInstance* instance);
// The Terrain component of the active terrain's game object, or null.
ScriptingObjectPtr Terrain_Get_Custom_PropActiveTerrain();
// A Terrain array, one element per active terrain in the manager's order.
ScriptingArrayPtr Terrain_Get_Custom_PropActiveTerrains();

ScriptingObjectPtr Terrain_CUSTOM_Internal_GetTerrainData(ScriptingObjectPtr self, TerrainInstance* instance);
// Stores the data's instance id (0 for null); the data's users stay.
void Terrain_CUSTOM_Internal_SetTerrainData(ScriptingObjectPtr self, TerrainInstance* instance,
                                            ReadOnlyScriptingObjectOfType<TerrainData> terrainData);
float Terrain_CUSTOM_Internal_GetTreeDistance(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_Internal_SetTreeDistance(ScriptingObjectPtr self, TerrainInstance* instance, float value);
float Terrain_CUSTOM_Internal_GetTreeBillboardDistance(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_Internal_SetTreeBillboardDistance(ScriptingObjectPtr self, TerrainInstance* instance, float value);
float Terrain_CUSTOM_Internal_GetTreeCrossFadeLength(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_Internal_SetTreeCrossFadeLength(ScriptingObjectPtr self, TerrainInstance* instance, float value);
int32_t Terrain_CUSTOM_Internal_GetTreeMaximumFullLODCount(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_Internal_SetTreeMaximumFullLODCount(ScriptingObjectPtr self, TerrainInstance* instance,
                                                        int32_t value);
float Terrain_CUSTOM_Internal_GetDetailObjectDistance(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_Internal_SetDetailObjectDistance(ScriptingObjectPtr self, TerrainInstance* instance, float value);
float Terrain_CUSTOM_Internal_GetDetailObjectDensity(ScriptingObjectPtr self, TerrainInstance* instance);
// Clamped to 0..1 by the instance.
void Terrain_CUSTOM_Internal_SetDetailObjectDensity(ScriptingObjectPtr self, TerrainInstance* instance, float value);
float Terrain_CUSTOM_Internal_GetHeightmapPixelError(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_Internal_SetHeightmapPixelError(ScriptingObjectPtr self, TerrainInstance* instance, float value);
int32_t Terrain_CUSTOM_Internal_GetHeightmapMaximumLOD(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_Internal_SetHeightmapMaximumLOD(ScriptingObjectPtr self, TerrainInstance* instance, int32_t value);
float Terrain_CUSTOM_Internal_GetBasemapDistance(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_Internal_SetBasemapDistance(ScriptingObjectPtr self, TerrainInstance* instance, float value);
int32_t Terrain_CUSTOM_Internal_GetLightmapIndex(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_Internal_SetLightmapIndex(ScriptingObjectPtr self, TerrainInstance* instance, int32_t value);
int32_t Terrain_CUSTOM_Internal_GetLightmapSize(ScriptingObjectPtr self, TerrainInstance* instance);
// The instance keeps its size: nothing changes.
void Terrain_CUSTOM_Internal_SetLightmapSize(ScriptingObjectPtr self, TerrainInstance* instance, int32_t value);
// Booleans cross as bytes: any non-zero byte stores true.
uint8_t Terrain_CUSTOM_Internal_GetCastShadows(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_Internal_SetCastShadows(ScriptingObjectPtr self, TerrainInstance* instance, uint8_t value);
ScriptingObjectPtr Terrain_CUSTOM_Internal_GetMaterialTemplate(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_Internal_SetMaterialTemplate(ScriptingObjectPtr self, TerrainInstance* instance,
                                                 ReadOnlyScriptingObjectOfType<Vexel::Material> material);
uint8_t Terrain_CUSTOM_Internal_GetDrawTreesAndFoliage(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_Internal_SetDrawTreesAndFoliage(ScriptingObjectPtr self, TerrainInstance* instance, uint8_t value);
uint8_t Terrain_CUSTOM_Internal_GetCollectDetailPatches(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_Internal_SetCollectDetailPatches(ScriptingObjectPtr self, TerrainInstance* instance,
                                                     uint8_t value);
int32_t Terrain_CUSTOM_GetEditorRenderFlags(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_SetEditorRenderFlags(ScriptingObjectPtr self, TerrainInstance* instance, int32_t flags);

// The height above the terrain's base at the position's x and z.
float Terrain_CUSTOM_INTERNAL_CALL_Internal_SampleHeight(ScriptingObjectPtr self, TerrainInstance* instance,
                                                         const Vector3f& position);
void Terrain_CUSTOM_Internal_ApplyDelayedHeightmapModification(ScriptingObjectPtr self, TerrainInstance* instance);
void Terrain_CUSTOM_INTERNAL_CALL_Internal_AddTreeInstance(ScriptingObjectPtr self, TerrainInstance* instance,
                                                           const TreeInstance& tree);
void Terrain_CUSTOM_INTERNAL_CALL_Internal_RemoveTrees(ScriptingObjectPtr self, TerrainInstance* instance,
                                                       const Vector2f& position, float radius, int32_t prototypeIndex);
void Terrain_CUSTOM_Internal_SetNeighbors(ScriptingObjectPtr self, TerrainInstance* instance, TerrainInstance* left,
                                          TerrainInstance* top, TerrainInstance* right, TerrainInstance* bottom);
Vector3f Terrain_CUSTOM_Internal_GetPosition(ScriptingObjectPtr self, TerrainInstance* instance);
