// The native functions behind VexelEngine.Physics2D and
// VexelEngine.Collider2D that the registry enters under
// "VexelEngine.<Class>::<member>".
#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

struct Collision2D;

namespace VexelEngine
{
struct RaycastHit2D;
}

typedef ReadOnlyScriptingObjectOfType<Collider2D> ICallCollider2D;
typedef vx::Ref<vx::Array<VexelEngine::RaycastHit2D>> ICallRaycastHit2DArray;

// The nearest hit within the distance, on a layer of the mask and within
// the depths, written into the script's record; the record is left as it
// was when nothing is hit.
void Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector2f& origin, const Vector2f& direction, float distance,
                                                     int32_t layerMask, float minDepth, float maxDepth,
                                                     VexelEngine::RaycastHit2D& hit);
// A new RaycastHit2D array, nearest first (empty without hits).
ICallRaycastHit2DArray Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector2f& origin, const Vector2f& direction,
                                                                 float distance, int32_t layerMask, float minDepth,
                                                                 float maxDepth);
// The 2D hits of a 3D ray written into the caller's array, at most its
// length (none into a null array); answers the number written.
int32_t Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc(const Vector3f& origin, const Vector3f& direction,
                                                                  ICallRaycastHit2DArray results, float distance,
                                                                  int32_t layerMask);
// The body the collider's fixtures hang on, or null on the ground body.
ScriptingObjectPtr Collider2D_Get_Custom_PropAttachedRigidbody(ICallCollider2D self);
// The script value of a 2D collision record as the receivers of its side
// see it: the other party's body and collider, one contact point per point
// of the record, and the normal and relative velocity turned round for the
// receivers of side A.
ScriptingObjectPtr ConvertCollision2DToScripting(const Collision2D& record);
