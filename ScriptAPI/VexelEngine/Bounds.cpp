// Bounds: the script-side members and the crossings to the box natives.
#include "ScriptAPI/VexelEngine/Bounds.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/MathBindings.h"
#include "ScriptAPI/VexelEngine/VexelString.h"

namespace VexelEngine
{
void Bounds::SetMinMax(Vector3 min, Vector3 max)
{
    m_Extents = (max - min) * 0.5f;
    m_Center = min + m_Extents;
}

void Bounds::Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }

void Bounds::Encapsulate(Bounds bounds)
{
    Encapsulate(bounds.center() - bounds.extents());
    Encapsulate(bounds.center() + bounds.extents());
}

void Bounds::Expand(float amount)
{
    amount *= 0.5f;
    m_Extents = m_Extents + Vector3(amount, amount, amount);
}

void Bounds::Expand(Vector3 amount) { m_Extents = m_Extents + amount * 0.5f; }

bool Bounds::Intersects(Bounds bounds) const
{
    return min().x <= bounds.max().x && max().x >= bounds.min().x && min().y <= bounds.max().y &&
           max().y >= bounds.min().y && min().z <= bounds.max().z && max().z >= bounds.min().z;
}

bool Bounds::Contains(Vector3 point) const { return Internal_Contains(*this, point); }

float Bounds::SqrDistance(Vector3 point) const { return Internal_SqrDistance(*this, point); }

bool Bounds::IntersectRay(Ray ray) const
{
    float distance = 0.0f;
    return Internal_IntersectRay(ray, *this, distance);
}

bool Bounds::IntersectRay(Ray ray, float& distance) const { return Internal_IntersectRay(ray, *this, distance); }

bool Bounds::Internal_Contains(const Bounds& bounds, const Vector3& point)
{
    return VX_ICALL("VexelEngine.Bounds::INTERNAL_CALL_Internal_Contains(VexelEngine.Bounds&,VexelEngine.Vector3&)",
                    decltype(&Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains))(bounds, point);
}

float Bounds::Internal_SqrDistance(const Bounds& bounds, const Vector3& point)
{
    return VX_ICALL("VexelEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance(VexelEngine.Bounds&,VexelEngine.Vector3&)",
                    decltype(&Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance))(bounds, point);
}

bool Bounds::Internal_IntersectRay(const Ray& ray, const Bounds& bounds, float& distance)
{
    return VX_ICALL(
        "VexelEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay(VexelEngine.Ray&,VexelEngine.Bounds&,System.Single&)",
        decltype(&Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay))(ray, bounds, distance);
}

vx::String Bounds::ToString() const { return VexelString::Format("Center: {0}, Extents: {1}", center(), extents()); }

vx::String Bounds::ToString(const vx::String& format) const
{
    return VexelString::Format("Center: {0}, Extents: {1}", center().ToString(format), extents().ToString(format));
}

VX_REGISTER_CLASS(Bounds, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(m_Center, vx::kFieldPrivate);
    VX_FIELD(m_Extents, vx::kFieldPrivate);
    VX_METHOD_NAMED(center, "get_center");
    VX_METHOD(set_center);
    VX_METHOD_NAMED(extents, "get_extents");
    VX_METHOD(set_extents);
    VX_METHOD_NAMED(size, "get_size");
    VX_METHOD(set_size);
    VX_METHOD_NAMED(min, "get_min");
    VX_METHOD(set_min);
    VX_METHOD_NAMED(max, "get_max");
    VX_METHOD(set_max);
    VX_METHOD(SetMinMax);
    VX_OVERLOAD(Encapsulate, void (Bounds::*)(Vector3));
    VX_OVERLOAD(Encapsulate, void (Bounds::*)(Bounds));
    VX_OVERLOAD(Expand, void (Bounds::*)(float));
    VX_OVERLOAD(Expand, void (Bounds::*)(Vector3));
    VX_METHOD(Intersects);
    VX_METHOD(Contains);
    VX_METHOD(SqrDistance);
    VX_OVERLOAD(IntersectRay, bool (Bounds::*)(Ray) const);
    VX_OVERLOAD(IntersectRay, bool (Bounds::*)(Ray, float&) const);
    VX_METHOD(GetHashCode);
    VX_OVERLOAD(Equals, bool (Self::*)(const vx::Ref<vx::ScriptObject>&) const);
    VX_OVERLOAD(ToString, vx::String (Bounds::*)() const);
    VX_OVERLOAD(ToString, vx::String (Bounds::*)(const vx::String&) const);
    VX_METHOD(Internal_Contains);
    VX_METHOD(Internal_SqrDistance);
    VX_METHOD(Internal_IntersectRay);
}
}
