// The native functions behind VexelEngine.Physics and VexelEngine.Collider
// that the registry enters under "VexelEngine.<Class>::<member>".
#pragma once

#include <cstdint>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

struct Collision;

namespace VexelEngine
{
struct RaycastHit;
}

typedef ReadOnlyScriptingObjectOfType<Collider> ICallCollider;
typedef ReadOnlyScriptingObjectOfType<TerrainCollider> ICallTerrainCollider;

// The nearest hit within the distance on a layer of the mask, written into
// the script's record; the record's collider is null unless something was
// hit, and a direction shorter than 0.00001 hits nothing.
bool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f& origin, const Vector3f& direction,
                                                   VexelEngine::RaycastHit& hit, float distance, int32_t layerMask);
// A new RaycastHit array, one element per hit in the kit's order (empty for
// a too short direction).
ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f& origin, const Vector3f& direction,
                                                          float distance, int32_t layerMask);
// The body whose actor carries the collider's shape, or null.
ScriptingObjectPtr Collider_Get_Custom_PropAttachedRigidbody(ICallCollider self);
// The data's instance id (0 for null or destroyed data) is the collider's;
// a different one makes the shape again.
// The script value of a collision record as its side's receiver sees it.
ScriptingObjectPtr ConvertCollisionToScripting(const Collision& record);
void TerrainCollider_Set_Custom_PropTerrainData(ICallTerrainCollider self,
                                                ReadOnlyScriptingObjectOfType<TerrainData> terrainData);
