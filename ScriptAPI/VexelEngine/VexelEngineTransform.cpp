// Bodies of VexelEngine.Transform's native functions.
#include "ScriptAPI/VexelEngine/VexelEngineTransform.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Transform.h"

namespace
{
// The registry links this file; the script classes must come with it.
[[maybe_unused]] const vx::ScriptClass& gTransformClass = VexelEngine::Transform::StaticScriptClass();
[[maybe_unused]] const vx::ScriptClass& gEnumeratorClass = VexelEngine::TransformEnumerator::StaticScriptClass();

// Smallest distance, in world units, for which the fallback in LookAt still takes a direction from
// the difference of two points.
constexpr float kLookAtEpsilon = 1e-5f;
}

// The getters with a value parameter return their result through it. GetReference raises before
// the assignment, so value keeps its old content when the transform is null or destroyed.
void Transform_CUSTOM_INTERNAL_get_position(ICallTransform self, Vector3f& value)
{
    value = self.GetReference().GetPosition();
}

void Transform_CUSTOM_INTERNAL_set_position(ICallTransform self, const Vector3f& value)
{
    self.GetReference().SetPosition(value);
}

void Transform_CUSTOM_INTERNAL_get_localPosition(ICallTransform self, Vector3f& value)
{
    value = self.GetReference().GetLocalPosition();
}

void Transform_CUSTOM_INTERNAL_set_localPosition(ICallTransform self, const Vector3f& value)
{
    self.GetReference().SetLocalPosition(value);
}

void Transform_CUSTOM_INTERNAL_get_rotation(ICallTransform self, Quaternionf& value)
{
    value = self.GetReference().GetRotation();
}

void Transform_CUSTOM_INTERNAL_set_rotation(ICallTransform self, const Quaternionf& value)
{
    // Rotations from scripts go through the Safe setters, here, in set_localRotation and in
    // LookAt. Keep to them, since a script can pass any four numbers and not just a unit
    // quaternion.
    self.GetReference().SetRotationSafe(value);
}

void Transform_CUSTOM_INTERNAL_get_localRotation(ICallTransform self, Quaternionf& value)
{
    value = self.GetReference().GetLocalRotation();
}

void Transform_CUSTOM_INTERNAL_set_localRotation(ICallTransform self, const Quaternionf& value)
{
    self.GetReference().SetLocalRotationSafe(value);
}

void Transform_CUSTOM_INTERNAL_get_localScale(ICallTransform self, Vector3f& value)
{
    value = self.GetReference().GetLocalScale();
}

void Transform_CUSTOM_INTERNAL_set_localScale(ICallTransform self, const Vector3f& value)
{
    self.GetReference().SetLocalScale(value);
}

ScriptingObjectPtr Transform_Get_Custom_PropParentInternal(ICallTransform self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().GetParent());
}

void Transform_Set_Custom_PropParentInternal(ICallTransform self, ICallTransform parent)
{
    // Gives the same result as Transform_CUSTOM_SetParent with worldPositionStays true.
    self.GetReference().SetParent(parent.GetPtr(), Transform::kWorldPositionStays);
}

void Transform_CUSTOM_SetParent(ICallTransform self, ICallTransform parent, bool worldPositionStays)
{
    // 2: the local values stay.
    self.GetReference().SetParent(parent.GetPtr(), worldPositionStays ? Transform::kWorldPositionStays : 2);
}

void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(ICallTransform self, Matrix4x4f& value)
{
    value = self.GetReference().GetWorldToLocalMatrix();
}

// Tries a rotation built from direction and up vector first. If that fails, it falls back to the
// turn that takes the z axis onto the direction, which ignores worldUp. Both ways end in the same
// setter.
void Transform_CUSTOM_INTERNAL_CALL_LookAt(ICallTransform self, const Vector3f& worldPosition, const Vector3f& worldUp)
{
    Transform& transform = self.GetReference();
    const Vector3f direction = worldPosition - transform.GetPosition();
    Quaternionf rotation = Quaternionf::identity();
    // Suppose this fails for a transform at the origin, the point (0, 5, 0) and up (0, 1, 0). The
    // length is then 5, the unit direction (0, 1, 0), and the fallback turns z onto y.
    if (!LookRotationToQuaternion(direction, worldUp, &rotation))
    {
        const float length = Magnitude(direction);
        // Written as a negated comparison so that a NaN length also returns. A distance of exactly
        // kLookAtEpsilon returns too, which keeps the division below away from tiny lengths.
        if (!(length > kLookAtEpsilon))
            return;
        Matrix3x3f fromTo;
        fromTo.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), direction / length);
        MatrixToQuaternion(fromTo, rotation);
    }
    transform.SetRotationSafe(rotation);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(ICallTransform self, const Vector3f& position)
{
    return self.GetReference().TransformPoint(position);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(ICallTransform self, const Vector3f& position)
{
    return self.GetReference().InverseTransformPoint(position);
}

int Transform_Get_Custom_PropChildCount(ICallTransform self) { return self.GetReference().GetChildrenCount(); }

void Transform_CUSTOM_SetAsFirstSibling(ICallTransform self) { self.GetReference().SetAsFirstSibling(); }

ScriptingObjectPtr Transform_CUSTOM_GetChild(ICallTransform self, int index)
{
    Transform& transform = self.GetReference();
    // With 3 children, indices 0 to 2 pass while -1 and 3 raise. Without children every index
    // raises. The raise must not return, or GetChild would get the bad index.
    if (index < 0 || index >= transform.GetChildrenCount())
        Scripting::RaiseMonoException("Transform child out of bounds");
    return Scripting::ScriptingWrapperFor(transform.GetChild(index));
}
