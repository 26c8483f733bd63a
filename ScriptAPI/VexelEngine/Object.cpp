// VexelEngine.Object: members and their native calls.
#include "ScriptAPI/VexelEngine/Object.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptAPI/VexelEngine/VexelEngineObject.h"

namespace VexelEngine
{
// Sends every equality form, including the truth test, through one native comparison, so the
// engine alone decides what counts as null. Cloning checks for a null original, then passes
// through two helpers that turn position and rotation into engine types. The remaining members
// hand the reference, or this object, to a native function and wrap what comes back. Searches may
// also have to copy their result into an array of the base type.
bool Object::Equals(vx::Ref<vx::ScriptObject> other)
{
    return CompareBaseObjects(vx::Ref<Object>(this), vx::RefCast<Object>(other));
}

bool Object::op_Equality(vx::Ref<Object> x, vx::Ref<Object> y) { return CompareBaseObjects(x, y); }
// The negation of op_Equality's comparison, so for the same operands exactly one of the two holds.
bool Object::op_Inequality(vx::Ref<Object> x, vx::Ref<Object> y) { return !CompareBaseObjects(x, y); }
// Compares with nullptr through the engine instead of testing the reference, because a destroyed
// object's reference is itself still non-null.
bool Object::op_Implicit(vx::Ref<Object> exists) { return !CompareBaseObjects(exists, nullptr); }

bool Object::CompareBaseObjects(const vx::Ref<Object>& lhs, const vx::Ref<Object>& rhs)
{
    return CompareBaseObjectsInternal(lhs, rhs);
}

bool Object::CompareBaseObjectsInternal(vx::Ref<Object> lhs, vx::Ref<Object> rhs)
{
    return VX_ICALL("VexelEngine.Object::CompareBaseObjectsInternal(VexelEngine.Object,VexelEngine.Object)",
                    decltype(&Object_CUSTOM_CompareBaseObjectsInternal))(lhs, rhs);
}

void Object::CheckNullArgument(const vx::Ref<vx::ScriptObject>& arg, const char* message)
{
    // Only a null reference: a destroyed object passes.
    if (!arg)
        throw vx::ArgumentException(vx::String(message));
}

vx::Ref<Object> Object::Instantiate(vx::Ref<Object> original, Vector3 position, Quaternion rotation)
{
    // Must come before the native call, so that a null original raises this message. A destroyed
    // original gets past it and is left to the native side.
    CheckNullArgument(original, "The prefab you want to instantiate is null.");
    return Internal_InstantiateSingle(original, position, rotation);
}

vx::Ref<Object> Object::Internal_InstantiateSingle(vx::Ref<Object> data, Vector3 pos, Quaternion rot)
{
    // pos and rot are by-value parameters and so are named variables here, which the next step
    // needs in order to bind them to its non-const references.
    return INTERNAL_CALL_Internal_InstantiateSingle(data, pos, rot);
}

vx::Ref<Object> Object::INTERNAL_CALL_Internal_InstantiateSingle(vx::Ref<Object> data, Vector3& pos,
                                                                 Quaternion& rot)
{
    // The native call receives these local copies, and nothing is written back to pos or rot.
    Vector3f position = LayoutCast<Vector3f>(pos);
    Quaternionf rotation = LayoutCast<Quaternionf>(rot);
    ScriptingObjectPtr clone = VX_ICALL(
        "VexelEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(VexelEngine.Object,VexelEngine.Vector3&,"
        "VexelEngine.Quaternion&)",
        decltype(&Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle))(ScriptingObjectPtr(data), position, rotation);
    return vx::RefCast<Object>(clone);
}

void Object::Destroy(vx::Ref<Object> obj, float t)
{
    // The one-argument overload arrives here with t = 0.
    VX_ICALL("VexelEngine.Object::Destroy(VexelEngine.Object,System.Single)", decltype(&Object_CUSTOM_Destroy))(
        ScriptingObjectPtr(obj), t);
}

void Object::DestroyImmediate(vx::Ref<Object> obj, bool allowDestroyingAssets)
{
    // The short overload passes false, so destroying assets has to be requested explicitly.
    VX_ICALL("VexelEngine.Object::DestroyImmediate(VexelEngine.Object,System.Boolean)",
             decltype(&Object_CUSTOM_DestroyImmediate))(ScriptingObjectPtr(obj), allowDestroyingAssets);
}

void Object::DontDestroyOnLoad(vx::Ref<Object> target)
{
    VX_ICALL("VexelEngine.Object::DontDestroyOnLoad(VexelEngine.Object)", decltype(&Object_CUSTOM_DontDestroyOnLoad))(
        ScriptingObjectPtr(target));
}

vx::Ref<vx::Array<vx::Ref<Object>>> Object::FindObjectsOfType(vx::Ref<vx::ScriptObject> type)
{
    ScriptingArrayPtr found = VX_ICALL("VexelEngine.Object::FindObjectsOfType(System.Type)",
                                       decltype(&Object_CUSTOM_FindObjectsOfType))(type);
    // Null stays null instead of becoming an empty array; FindObjectOfType relies on the
    // difference.
    if (!found)
        return nullptr;
    // If the array already has the base element type, it is returned as it is, with no copy.
    if (vx::Ref<vx::Array<vx::Ref<Object>>> objects = vx::RefCast<vx::Array<vx::Ref<Object>>>(found))
        return objects;
    // The result is an array of the requested class; script arrays of
    // references are covariant, native ones are not, so the elements are
    // handed over in an array of Object.
    vx::Ref<vx::Array<vx::Ref<Object>>> objects = vx::New<vx::Array<vx::Ref<Object>>>(found->Length());
    // Copies references, not objects, keeping order and length: three objects found give a new
    // array with indices 0 to 2.
    for (int i = 0; i < found->Length(); ++i)
        (*objects)[i] = vx::RefCast<Object>(Scripting::GetScriptingArrayObjectElementNoRefImpl(found, i));
    return objects;
}

vx::Ref<Object> Object::FindObjectOfType(vx::Ref<vx::ScriptObject> type)
{
    // Runs the complete search and takes the first element, so it costs as much as
    // FindObjectsOfType. An empty result gives null.
    vx::Ref<vx::Array<vx::Ref<Object>>> found = FindObjectsOfType(type);
    // A null array (not an engine type) raises the null-reference exception.
    return found->Length() > 0 ? (*found)[0] : nullptr;
}

vx::String Object::get_name()
{
    return vx::String(VX_ICALL("VexelEngine.Object::get_name()", decltype(&Object_Get_Custom_PropName))(
        vx::Ref<vx::ScriptObject>(this)));
}

void Object::set_name(vx::String value)
{
    // value is this function's own copy, so the string object handed over stays alive until the
    // native call returns.
    VX_ICALL("VexelEngine.Object::set_name(System.String)", decltype(&Object_Set_Custom_PropName))(
        vx::Ref<vx::ScriptObject>(this), ICallString(value.Object()));
}

void Object::set_hideFlags(int32_t value)
{
    // The flags cross as a plain integer with no check here. They combine by bits:
    // HideFlags_HideAndDontSave is 1 + 4 + 8 = 13.
    VX_ICALL("VexelEngine.Object::set_hideFlags(VexelEngine.HideFlags)", decltype(&Object_Set_Custom_PropHideFlags))(
        vx::Ref<vx::ScriptObject>(this), value);
}

vx::String Object::ToString()
{
    // The text is produced by the engine, not assembled from get_name.
    return vx::String(VX_ICALL("VexelEngine.Object::ToString()", decltype(&Object_CUSTOM_ToString))(
        vx::Ref<vx::ScriptObject>(this)));
}

VX_REGISTER_CLASS(Object, "VexelEngine", "VexelEngine.dll")
{
    VX_METHOD(GetInstanceID);
    VX_METHOD(GetHashCode);
    VX_METHOD(Equals);
    // Scripts reach the comparison through these operator names; the private helpers behind them
    // are not registered.
    VX_METHOD(op_Equality);
    VX_METHOD(op_Inequality);
    VX_METHOD(op_Implicit);
    VX_METHOD(Instantiate);
    // Both arities share a name, so each is chosen by its full signature. The same goes for
    // DestroyImmediate.
    VX_OVERLOAD(Destroy, void (*)(vx::Ref<Object>, float));
    VX_OVERLOAD(Destroy, void (*)(vx::Ref<Object>));
    VX_OVERLOAD(DestroyImmediate, void (*)(vx::Ref<Object>, bool));
    VX_OVERLOAD(DestroyImmediate, void (*)(vx::Ref<Object>));
    VX_METHOD(DontDestroyOnLoad);
    VX_METHOD(FindObjectsOfType);
    VX_METHOD(FindObjectOfType);
    VX_METHOD(get_name);
    VX_METHOD(set_name);
    VX_METHOD(set_hideFlags);
    VX_METHOD(ToString);
}
}
