// Bodies of VexelEngine.Object's native functions.
#include "ScriptAPI/VexelEngine/VexelEngineObject.h"

#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Object.h"

namespace
{
// The registry links this file; the script class must come with it so that
// wrappers can be made of it by name.
[[maybe_unused]] const vx::ScriptClass& gObjectClass = VexelEngine::Object::StaticScriptClass();
}

bool Object_CUSTOM_CompareBaseObjectsInternal(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs)
{
    // Takes the raw script references and not argument wrappers, so a null on either side is an
    // ordinary operand and raises nothing.
    return Scripting::CompareBaseObjects(lhs, rhs);
}

ScriptingObjectPtr Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(ReadOnlyScriptingObjectOfType<Object> data,
                                                                         const Vector3f& position,
                                                                         const Quaternionf& rotation)
{
    Object& source = data.GetReference();
    // The result goes straight to the wrapper call without a test, which is how a clone that was
    // not made comes back as null.
    return Scripting::ScriptingWrapperFor(InstantiateObject(source, position, rotation));
}

ScriptingStringPtr Object_Get_Custom_PropName(ReadOnlyScriptingObjectOfType<Object> self)
{
    return scripting_string_new(self.GetReference().GetName());
}

void Object_Set_Custom_PropName(ReadOnlyScriptingObjectOfType<Object> self, ICallString value)
{
    // The object is resolved before the name is converted, so a destroyed object raises and no
    // name work is done.
    Object& object = self.GetReference();
    object.SetName(value.AsUTF8().c_str());
}

void Object_Set_Custom_PropHideFlags(ReadOnlyScriptingObjectOfType<Object> self, int value)
{
    self.GetReference().SetHideFlags(value);
}

ScriptingStringPtr Object_CUSTOM_ToString(ReadOnlyScriptingObjectOfType<Object> self)
{
    // GetPtr and not GetReference: a null or destroyed object has to reach VexelObjectToString as
    // a null pointer to be printed, and GetReference would raise first.
    return scripting_string_new(Vexel::VexelObjectToString(self.GetPtr()).c_str());
}

// A null reference is turned into id 0 without asking it for an instance id. The delay t is passed
// on unchanged.
void Object_CUSTOM_Destroy(ReadOnlyScriptingObjectOfType<Object> obj, float t)
{
    // Only the id crosses: a destroyed object's id finds nothing.
    Scripting::DestroyObjectFromScripting(PPtr<Object>(obj.IsNull() ? 0 : obj.GetInstanceID()), t);
}

void Object_CUSTOM_DestroyImmediate(ReadOnlyScriptingObjectOfType<Object> obj, bool allowDestroyingAssets)
{
    // Unlike Destroy, this resolves the object to a pointer right away.
    Scripting::DestroyObjectFromScriptingImmediate(obj.GetPtr(), allowDestroyingAssets);
}

void Object_CUSTOM_DontDestroyOnLoad(ReadOnlyScriptingObjectOfType<Object> target)
{
    // DontDestroyOnLoad takes a reference, so a null pointer must be filtered out here.
    if (Object* object = target.GetPtr())
        DontDestroyOnLoad(*object);
}

ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingObjectPtr type)
{
    // The search mode is fixed here, so scripts cannot widen the search through this entry.
    return Scripting::FindObjectsOfType(type, Scripting::kFindActiveSceneObjects);
}
