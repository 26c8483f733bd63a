// Bodies of the math value types' native functions.
#include "ScriptAPI/VexelEngine/MathBindings.h"

#include <cmath>
#include <limits>
#include <utility>

namespace
{
// The box as the engine reads it: centre and extents per axis.
struct Box
{
    Vector3f center;
    // Half the size on each axis: the box reaches from center - extents to center + extents.
    Vector3f extents;
};

Box ToBox(const VexelEngine::Bounds& bounds)
{
    // The cast relies on the script vector and Vector3f having the same layout; a change to the
    // fields of either breaks it.
    return Box{VexelEngine::LayoutCast<Vector3f>(bounds.m_Center), VexelEngine::LayoutCast<Vector3f>(bounds.m_Extents)};
}
}

// The conjugate equals the inverse only for a quaternion of length 1, and the length is not
// adjusted here.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf& rotation) { return Conjugate(rotation); }

Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& rotation)
{
    // The input need not have unit length: (0, 0, 0, 2) is divided by 2. The lower limit keeps a
    // zero quaternion from being divided by zero.
    const float length = Magnitude(rotation);
    // A NaN length takes the dividing branch.
    const Quaternionf unit = length < 1e-5f ? Quaternionf::identity() : rotation / length;
    return QuaternionToEuler(unit);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler)
{
    return EulerToQuaternion(euler);
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f& m)
{
    Matrix4x4f result = m;
    // The copy is both source and destination, since m itself is const and must stay as it is.
    InvertMatrix4x4_Full(result.GetPtr(), result.GetPtr());
    return result;
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(const Matrix4x4f& m)
{
    Matrix4x4f result = m;
    return result.Transpose();
}

bool Matrix4x4_CUSTOM_INTERNAL_CALL_Invert(const Matrix4x4f& inMatrix, Matrix4x4f& dest)
{
    // Unlike Inverse, this tells the caller whether the inversion succeeded.
    return InvertMatrix4x4_Full(inMatrix.GetPtr(), dest.GetPtr());
}

bool Matrix4x4_Get_Custom_PropIsIdentity(Matrix4x4f self) { return self.IsIdentity(Vector3f::epsilon); }

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    Matrix4x4f result;
    return result.SetTRS(pos, q, s);
}

Matrix4x4f Matrix4x4_CUSTOM_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f result;
    return result.SetOrtho(left, right, bottom, top, zNear, zFar);
}

Matrix4x4f Matrix4x4_CUSTOM_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f result;
    return result.SetPerspective(fov, aspect, zNear, zFar);
}

bool Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains(const VexelEngine::Bounds& bounds, const VexelEngine::Vector3& point)
{
    const Box box = ToBox(bounds);
    const Vector3f p = VexelEngine::LayoutCast<Vector3f>(point);
    for (int axis = 0; axis < 3; ++axis)
    {
        // With centre 1 and extent 2 an axis covers -1 to 3, so 3 is inside and 3.1 is not.
        if (p[axis] < box.center[axis] - box.extents[axis])
            return false;
        if (p[axis] > box.center[axis] + box.extents[axis])
            return false;
    }
    return true;
}

float Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance(const VexelEngine::Bounds& bounds, const VexelEngine::Vector3& point)
{
    const Box box = ToBox(bounds);
    const Vector3f d = VexelEngine::LayoutCast<Vector3f>(point) - box.center;
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float extent = box.extents[axis];
        // Only the part beyond a face counts. For a box at the origin with extents 1, the point
        // (3, -2, 0.5) adds 4, 1 and 0, giving 5.
        if (d[axis] < -extent)
        {
            const float outside = d[axis] + extent;
            sum += outside * outside;
        }
        else if (d[axis] > extent)
        {
            const float outside = d[axis] - extent;
            sum += outside * outside;
        }
    }
    return sum;
}

bool Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay(const VexelEngine::Ray& ray, const VexelEngine::Bounds& bounds, float& distance)
{
    const Box box = ToBox(bounds);
    const Vector3f d = box.center - VexelEngine::LayoutCast<Vector3f>(ray.m_Origin);
    const Vector3f direction = VexelEngine::LayoutCast<Vector3f>(ray.m_Direction);
    // The ray starts with an unlimited interval, and each axis cuts it down to the part between
    // its two faces.
    float nearT = -std::numeric_limits<float>::infinity();
    float farT = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis)
    {
        // A zero component gives an infinite inverse. With the origin strictly between the two
        // faces, t1 and t2 become minus and plus infinity and cut nothing off. Outside them both
        // get the same infinity, which leads to a miss as long as another component is not zero.
        const float inverse = 1.0f / direction[axis];
        float t1 = inverse * (d[axis] - box.extents[axis]);
        float t2 = inverse * (d[axis] + box.extents[axis]);
        // A negative direction reaches the far face first, so the two are put in order.
        if (t1 > t2)
            std::swap(t1, t2);
        // A ray in the plane of a face gives 0 * infinity = NaN for that
        // face; the comparisons below then leave near and far as they are,
        // so a ray grazing a face hits it.
        if (t2 < farT)
            farT = t2;
        if (t1 > nearT)
            nearT = t1;
        // The interval is empty, or the box lies wholly behind the origin.
        if (nearT > farT || farT < 0.0f)
            return false;
    }
    // Measured in lengths of the direction vector. From the origin along (1, 0, 0), a box centred
    // at (5, 0, 0) with extents 1 gives near 4 and far 6, so 4 is written.
    distance = nearT;
    return true;
}
