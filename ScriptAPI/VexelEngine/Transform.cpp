// VexelEngine.Transform: members and their native calls.
#include "ScriptAPI/VexelEngine/Transform.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/VexelEngineTransform.h"

namespace VexelEngine
{
namespace
{
ScriptingObjectPtr TransformSelf(Transform* self) { return ScriptingObjectPtr(self); }

// Getters of value types start from a zeroed value the native fills.
template <class Script, class Native>
Script ReadValue(Transform* self, void (*native)(ICallTransform, Native&))
{
    Native value = LayoutCast<Native>(Script());
    native(TransformSelf(self), value);
    return LayoutCast<Script>(value);
}

const char* const kRectTransformParentWarning =
    "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, with "
    "the worldPositionStays argument set to false. This will retain local orientation and scale rather than world "
    "orientation and scale, which can prevent common UI scaling issues.";

// The UI library's RectTransform script class is found by name: it is
// registered only where that library is built.
bool IsRectTransform(const vx::ScriptObject& object)
{
    const vx::ScriptClass* rectTransform = vx::ClassRegistry::FindClassByFullName("VexelEngine", "RectTransform");
    return rectTransform != nullptr && object.GetScriptClass().IsSubclassOf(*rectTransform);
}
}

#define VX_TRANSFORM_VALUE(Member, Script, Native, Type)                                                  \
    Script Transform::get_##Member()                                                                      \
    {                                                                                                     \
        return ReadValue<Script, Native>(                                                                 \
            this, VX_ICALL("VexelEngine.Transform::INTERNAL_get_" #Member "(VexelEngine." Type "&)",     \
                           decltype(&Transform_CUSTOM_INTERNAL_get_##Member)));                          \
    }                                                                                                     \
    void Transform::set_##Member(Script value)                                                            \
    {                                                                                                     \
        VX_ICALL("VexelEngine.Transform::INTERNAL_set_" #Member "(VexelEngine." Type "&)",               \
                 decltype(&Transform_CUSTOM_INTERNAL_set_##Member))(TransformSelf(this), LayoutCast<Native>(value)); \
    }
VX_TRANSFORM_VALUE(position, Vector3, Vector3f, "Vector3")
VX_TRANSFORM_VALUE(localPosition, Vector3, Vector3f, "Vector3")
VX_TRANSFORM_VALUE(rotation, Quaternion, Quaternionf, "Quaternion")
VX_TRANSFORM_VALUE(localRotation, Quaternion, Quaternionf, "Quaternion")
VX_TRANSFORM_VALUE(localScale, Vector3, Vector3f, "Vector3")
#undef VX_TRANSFORM_VALUE

void Transform::set_parent(vx::Ref<Transform> value)
{
    if (IsRectTransform(*this))
        Debug::LogWarning(vx::String(kRectTransformParentWarning).Object(), vx::Ref<vx::ScriptObject>(this));
    set_parentInternal(value);
}

vx::Ref<Transform> Transform::get_parentInternal()
{
    return vx::RefCast<Transform>(VX_ICALL("VexelEngine.Transform::get_parentInternal()",
                                           decltype(&Transform_Get_Custom_PropParentInternal))(TransformSelf(this)));
}

void Transform::set_parentInternal(vx::Ref<Transform> value)
{
    VX_ICALL("VexelEngine.Transform::set_parentInternal(VexelEngine.Transform)",
             decltype(&Transform_Set_Custom_PropParentInternal))(TransformSelf(this), ScriptingObjectPtr(value));
}

void Transform::SetParent(vx::Ref<Transform> parent, bool worldPositionStays)
{
    VX_ICALL("VexelEngine.Transform::SetParent(VexelEngine.Transform,System.Boolean)",
             decltype(&Transform_CUSTOM_SetParent))(TransformSelf(this), ScriptingObjectPtr(parent), worldPositionStays);
}

Matrix4x4 Transform::get_worldToLocalMatrix()
{
    return ReadValue<Matrix4x4, Matrix4x4f>(
        this, VX_ICALL("VexelEngine.Transform::INTERNAL_get_worldToLocalMatrix(VexelEngine.Matrix4x4&)",
                       decltype(&Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix)));
}

void Transform::LookAt(Vector3 worldPosition)
{
    Vector3 up = Vector3::up();
    INTERNAL_CALL_LookAt(vx::Ref<Transform>(this), worldPosition, up);
}

void Transform::INTERNAL_CALL_LookAt(vx::Ref<Transform> self, Vector3& worldPosition, Vector3& worldUp)
{
    VX_ICALL("VexelEngine.Transform::INTERNAL_CALL_LookAt(VexelEngine.Transform,VexelEngine.Vector3&,"
             "VexelEngine.Vector3&)",
             decltype(&Transform_CUSTOM_INTERNAL_CALL_LookAt))(ScriptingObjectPtr(self),
                                                               LayoutCast<Vector3f>(worldPosition),
                                                               LayoutCast<Vector3f>(worldUp));
}

Vector3 Transform::TransformPoint(Vector3 position)
{
    return INTERNAL_CALL_TransformPoint(vx::Ref<Transform>(this), position);
}

Vector3 Transform::INTERNAL_CALL_TransformPoint(vx::Ref<Transform> self, Vector3& position)
{
    return LayoutCast<Vector3>(
        VX_ICALL("VexelEngine.Transform::INTERNAL_CALL_TransformPoint(VexelEngine.Transform,VexelEngine.Vector3&)",
                 decltype(&Transform_CUSTOM_INTERNAL_CALL_TransformPoint))(ScriptingObjectPtr(self),
                                                                           LayoutCast<Vector3f>(position)));
}

Vector3 Transform::InverseTransformPoint(Vector3 position)
{
    return INTERNAL_CALL_InverseTransformPoint(vx::Ref<Transform>(this), position);
}

Vector3 Transform::INTERNAL_CALL_InverseTransformPoint(vx::Ref<Transform> self, Vector3& position)
{
    return LayoutCast<Vector3>(VX_ICALL(
        "VexelEngine.Transform::INTERNAL_CALL_InverseTransformPoint(VexelEngine.Transform,VexelEngine.Vector3&)",
        decltype(&Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint))(ScriptingObjectPtr(self),
                                                                         LayoutCast<Vector3f>(position)));
}

int32_t Transform::get_childCount()
{
    return VX_ICALL("VexelEngine.Transform::get_childCount()", decltype(&Transform_Get_Custom_PropChildCount))(
        TransformSelf(this));
}

vx::Ref<Transform> Transform::GetChild(int32_t index)
{
    return vx::RefCast<Transform>(VX_ICALL("VexelEngine.Transform::GetChild(System.Int32)",
                                           decltype(&Transform_CUSTOM_GetChild))(TransformSelf(this), index));
}

void Transform::SetAsFirstSibling()
{
    VX_ICALL("VexelEngine.Transform::SetAsFirstSibling()", decltype(&Transform_CUSTOM_SetAsFirstSibling))(TransformSelf(this));
}

vx::Ref<TransformEnumerator> Transform::GetEnumerator()
{
    return vx::New<TransformEnumerator>(vx::Ref<Transform>(this));
}

VX_REGISTER_CLASS(Transform, "VexelEngine", "VexelEngine.dll")
{
    VX_METHOD(get_position);
    VX_METHOD(set_position);
    VX_METHOD(get_localPosition);
    VX_METHOD(set_localPosition);
    VX_METHOD(get_rotation);
    VX_METHOD(set_rotation);
    VX_METHOD(get_localRotation);
    VX_METHOD(set_localRotation);
    VX_METHOD(get_localScale);
    VX_METHOD(set_localScale);
    VX_METHOD(get_eulerAngles);
    VX_METHOD(set_eulerAngles);
    VX_METHOD(get_forward);
    VX_METHOD(get_worldToLocalMatrix);
    VX_METHOD(LookAt);
    VX_METHOD(TransformPoint);
    VX_METHOD(InverseTransformPoint);
    VX_METHOD(get_parent);
    VX_METHOD(set_parent);
    VX_OVERLOAD(SetParent, void (Transform::*)(vx::Ref<Transform>));
    VX_OVERLOAD(SetParent, void (Transform::*)(vx::Ref<Transform>, bool));
    VX_METHOD(get_childCount);
    VX_METHOD(GetChild);
    VX_METHOD(SetAsFirstSibling);
    VX_METHOD(GetEnumerator);
}

VX_REGISTER_CLASS_NAMED(TransformEnumerator, "Transform/Enumerator", "VexelEngine", "VexelEngine.dll")
{
    VX_IMPLEMENTS(vx::IEnumeratorClass());
    VX_FIELD(outer);
    VX_FIELD(currentIndex);
    VX_METHOD(MoveNext);
    VX_METHOD(get_Current);
}
}
