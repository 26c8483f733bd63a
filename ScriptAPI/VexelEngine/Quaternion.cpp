// Quaternion: the script-side members and the crossings to the engine's
// quaternion natives.
#include "ScriptAPI/VexelEngine/Quaternion.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/MathBindings.h"
#include "ScriptAPI/VexelEngine/VexelString.h"

namespace VexelEngine
{
namespace
{
constexpr float kDegreesToRadians = 0.0174532924f;
constexpr float kRadiansToDegrees = 57.29578f;
}

Quaternion Quaternion::Inverse(Quaternion rotation)
{
    return LayoutCast<Quaternion>(VX_ICALL("VexelEngine.Quaternion::INTERNAL_CALL_Inverse(VexelEngine.Quaternion&)",
                                           decltype(&Quaternion_CUSTOM_INTERNAL_CALL_Inverse))(LayoutCast<Quaternionf>(rotation)));
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    return LayoutCast<Vector3>(VX_ICALL("VexelEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(VexelEngine.Quaternion&)",
                                        decltype(&Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad))(
        LayoutCast<Quaternionf>(rotation)));
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    return LayoutCast<Quaternion>(VX_ICALL("VexelEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(VexelEngine.Vector3&)",
                                           decltype(&Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad))(
        LayoutCast<Vector3f>(euler)));
}

Vector3 Quaternion::eulerAngles() const { return Internal_ToEulerRad(*this) * kRadiansToDegrees; }

Quaternion Quaternion::Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }

Quaternion Quaternion::Euler(Vector3 euler) { return Internal_FromEulerRad(euler * kDegreesToRadians); }

vx::String Quaternion::ToString() const
{
    return VexelString::Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w);
}

Vector3 operator*(Quaternion rotation, Vector3 point)
{
    const float x2 = rotation.x * 2.0f, y2 = rotation.y * 2.0f, z2 = rotation.z * 2.0f;
    const float xx = rotation.x * x2, yy = rotation.y * y2, zz = rotation.z * z2;
    const float xy = rotation.x * y2, xz = rotation.x * z2, yz = rotation.y * z2;
    const float wx = rotation.w * x2, wy = rotation.w * y2, wz = rotation.w * z2;
    return Vector3((1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
                   (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
                   (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z);
}

VX_REGISTER_CLASS(Quaternion, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(x);
    VX_FIELD(y);
    VX_FIELD(z);
    VX_FIELD(w);
    VX_METHOD_NAMED(identity, "get_identity");
    VX_METHOD(Dot);
    VX_METHOD(Inverse);
    VX_METHOD_NAMED(eulerAngles, "get_eulerAngles");
    VX_OVERLOAD(Euler, Quaternion (*)(float, float, float));
    VX_OVERLOAD(Euler, Quaternion (*)(Vector3));
    VX_METHOD(ToString);
    VX_METHOD(GetHashCode);
    VX_OVERLOAD(Equals, bool (Self::*)(const vx::Ref<vx::ScriptObject>&) const);
    VX_METHOD(Internal_ToEulerRad);
    VX_METHOD(Internal_FromEulerRad);
}
}
