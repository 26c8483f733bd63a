// VexelEngine.Object: the script-facing base of every engine object that
// scripts can hold. A reference counts as null (engine null) when it is a
// null reference, when its engine object was destroyed, or when its
// instance id no longer finds an object; equality and the truth test
// follow that rule, so compare through op_Equality / op_Implicit rather
// than through the references' own pointer comparison.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "ScriptAPI/VexelEngine/Quaternion.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
// Values of Object.hideFlags (kept in four bits of the engine object).
enum HideFlags : int32_t
{
    HideFlags_None = 0,
    HideFlags_HideInHierarchy = 1,
    HideFlags_HideInInspector = 2,
    HideFlags_DontSave = 4,
    HideFlags_NotEditable = 8,
    HideFlags_HideAndDontSave = 13,
};

class Object : public vx::ScriptWrapper
{
    VX_SCRIPT_CLASS(Object, vx::ScriptWrapper)

    // The instance id, also of a destroyed object.
    int32_t GetInstanceID() const { return m_VexelRuntimeReferenceData.instanceID; }
    int32_t GetHashCode() const { return GetInstanceID(); }
    // An argument that is not an Object counts as null.
    bool Equals(vx::Ref<vx::ScriptObject> other);

    static bool op_Equality(vx::Ref<Object> x, vx::Ref<Object> y);
    static bool op_Inequality(vx::Ref<Object> x, vx::Ref<Object> y);
    // True only for a live object.
    static bool op_Implicit(vx::Ref<Object> exists);

    // Clones the object (a game object or component: its whole game object
    // and hierarchy), named with "(Clone)", at the world position and rotation.
    static vx::Ref<Object> Instantiate(vx::Ref<Object> original, Vector3 position, Quaternion rotation);
    static void Destroy(vx::Ref<Object> obj, float t);
    static void Destroy(vx::Ref<Object> obj) { Destroy(obj, 0.0f); }
    static void DestroyImmediate(vx::Ref<Object> obj, bool allowDestroyingAssets);
    static void DestroyImmediate(vx::Ref<Object> obj) { DestroyImmediate(obj, false); }
    static void DontDestroyOnLoad(vx::Ref<Object> target);
    static vx::Ref<vx::Array<vx::Ref<Object>>> FindObjectsOfType(vx::Ref<vx::ScriptObject> type);
    static vx::Ref<Object> FindObjectOfType(vx::Ref<vx::ScriptObject> type);

    vx::String get_name();
    void set_name(vx::String value);
    // There is no getter.
    void set_hideFlags(int32_t value);
    vx::String ToString();

private:
    static bool CompareBaseObjects(const vx::Ref<Object>& lhs, const vx::Ref<Object>& rhs);
    static bool CompareBaseObjectsInternal(vx::Ref<Object> lhs, vx::Ref<Object> rhs);
    static vx::Ref<Object> Internal_InstantiateSingle(vx::Ref<Object> data, Vector3 pos, Quaternion rot);
    static vx::Ref<Object> INTERNAL_CALL_Internal_InstantiateSingle(vx::Ref<Object> data, Vector3& pos,
                                                                    Quaternion& rot);
    static void CheckNullArgument(const vx::Ref<vx::ScriptObject>& arg, const char* message);
};
}
