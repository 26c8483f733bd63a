// VexelEngine.Transform: position, rotation and scale of a game object in
// world and local space, the parent and re-parenting, the children (count,
// index access, enumeration, first-sibling move), the world-to-local
// matrix, looking at a point and converting points between the spaces.
// Every member raises the null-reference exception for a null or destroyed
// transform.
#pragma once

#include "ScriptAPI/VexelEngine/Component.h"
#include "ScriptAPI/VexelEngine/Matrix4x4.h"

namespace VexelEngine
{
class TransformEnumerator;

class Transform : public Component
{
    VX_SCRIPT_CLASS(Transform, Component)

    Vector3 get_position();
    void set_position(Vector3 value);
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value);
    Quaternion get_rotation();
    // Normalised; a quaternion shorter than 1e-5 becomes the identity.
    void set_rotation(Quaternion value);
    Quaternion get_localRotation();
    void set_localRotation(Quaternion value);
    Vector3 get_localScale();
    void set_localScale(Vector3 value);
    // Degrees, world space.
    Vector3 get_eulerAngles() { return get_rotation().eulerAngles(); }
    void set_eulerAngles(Vector3 value) { set_rotation(Quaternion::Euler(value)); }
    Vector3 get_forward() { return get_rotation() * Vector3::forward(); }

    vx::Ref<Transform> get_parent() { return get_parentInternal(); }
    // Keeps the world position; on a RectTransform it first warns that
    // SetParent with false suits UI layouts better.
    void set_parent(vx::Ref<Transform> value);
    void SetParent(vx::Ref<Transform> parent) { SetParent(parent, true); }
    // True keeps the world position, false the local values.
    void SetParent(vx::Ref<Transform> parent, bool worldPositionStays);

    Matrix4x4 get_worldToLocalMatrix();
    void LookAt(Vector3 worldPosition);
    Vector3 TransformPoint(Vector3 position);
    Vector3 InverseTransformPoint(Vector3 position);

    int32_t get_childCount();
    // Raises VexelException "Transform child out of bounds" for a bad index.
    vx::Ref<Transform> GetChild(int32_t index);
    void SetAsFirstSibling();
    vx::Ref<TransformEnumerator> GetEnumerator();

private:
    vx::Ref<Transform> get_parentInternal();
    void set_parentInternal(vx::Ref<Transform> value);
    static void INTERNAL_CALL_LookAt(vx::Ref<Transform> self, Vector3& worldPosition, Vector3& worldUp);
    static Vector3 INTERNAL_CALL_TransformPoint(vx::Ref<Transform> self, Vector3& position);
    static Vector3 INTERNAL_CALL_InverseTransformPoint(vx::Ref<Transform> self, Vector3& position);
};

// Transform.Enumerator: the children in index order; the count is read
// again at every step, so removing a child during the walk shortens it.
class TransformEnumerator : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(TransformEnumerator, vx::ScriptObject)

    TransformEnumerator() = default;
    explicit TransformEnumerator(vx::Ref<Transform> transform) : outer(std::move(transform)) {}

    bool MoveNext() { return ++currentIndex < outer->get_childCount(); }
    vx::Ref<vx::ScriptObject> get_Current() { return outer->GetChild(currentIndex); }

    vx::Ref<Transform> outer;
    int32_t currentIndex = -1;
};
}
