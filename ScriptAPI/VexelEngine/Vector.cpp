// Vector2, Vector3 and Vector4: indexers, normalisation, interpolation and
// text forms.
#include "ScriptAPI/VexelEngine/Vector.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/VexelString.h"

namespace VexelEngine
{
namespace
{
// Picks field `index` of a vector or throws the type's index message;
// nothing is written before the index is known to be valid.
template <class Vector, size_t N>
float& VectorComponent(Vector& v, float Vector::*const (&fields)[N], int index, const char* message)
{
    // The negative test comes first because the cast would turn a negative index into a huge one.
    // N is deduced from the field table, so the bound follows the table's length.
    if (index < 0 || static_cast<size_t>(index) >= N)
        throw IndexOutOfRangeException(message);
    return v.*fields[index];
}

// The order of each table defines the indexer: 0 is x, 1 is y, then z and w where the type has
// them.
float Vector2::*const kVector2Fields[] = {&Vector2::x, &Vector2::y};
float Vector3::*const kVector3Fields[] = {&Vector3::x, &Vector3::y, &Vector3::z};
float Vector4::*const kVector4Fields[] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};
}

float& Vector2::operator[](int index) { return VectorComponent(*this, kVector2Fields, index, "Invalid Vector2 index!"); }
// Casting const away only borrows the checked lookup of the writable overload; the component is
// read and returned by value, so the vector is not modified.
float Vector2::operator[](int index) const { return const_cast<Vector2&>(*this)[index]; }
float& Vector3::operator[](int index) { return VectorComponent(*this, kVector3Fields, index, "Invalid Vector3 index!"); }
float Vector3::operator[](int index) const { return const_cast<Vector3&>(*this)[index]; }
float& Vector4::operator[](int index) { return VectorComponent(*this, kVector4Fields, index, "Invalid Vector4 index!"); }
float Vector4::operator[](int index) const { return const_cast<Vector4&>(*this)[index]; }

vx::String Vector2::ToString() const { return VexelString::Format("({0:F1}, {1:F1})", x, y); }

float Vector2::Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }

Vector3 Vector3::Lerp(Vector3 from, Vector3 to, float t)
{
    t = Mathf::Clamp01(t);
    return Vector3(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t);
}

// Scales to length 1: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A length of 1e-5 or less
// returns the zero vector, which also keeps zero input from being divided by zero, so callers
// can't count on a unit result.
Vector3 Vector3::Normalize(Vector3 value)
{
    const float m = Magnitude(value);
    // A NaN length takes the dividing branch.
    if (!(m <= 1e-5f))
        return value / m;
    return zero();
}

float Vector3::Distance(Vector3 a, Vector3 b)
{
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

vx::String Vector3::ToString() const { return VexelString::Format("({0:F1}, {1:F1}, {2:F1})", x, y, z); }

// The components are turned into text first and then placed by plain slots, so the caller's format
// applies to each number and is never parsed as part of the outer pattern.
vx::String Vector3::ToString(const vx::String& format) const
{
    return VexelString::Format("({0}, {1}, {2})", vx::FormatValue(x, format.View()), vx::FormatValue(y, format.View()),
                               vx::FormatValue(z, format.View()));
}

vx::String Vector4::ToString() const
{
    return VexelString::Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w);
}

// Lists what scripts can reach by name. The get_ names present native functions such as magnitude
// and zero as property getters; a member left out here, such as the indexer, is not registered by
// this block.
VX_REGISTER_CLASS(Vector2, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(x);
    VX_FIELD(y);
    VX_METHOD(Scale);
    VX_METHOD(ToString);
    VX_METHOD(GetHashCode);
    // Equals has two overloads, so the signature is needed to select one; the object version is
    // the one registered.
    VX_OVERLOAD(Equals, bool (Self::*)(const vx::Ref<vx::ScriptObject>&) const);
    VX_METHOD_NAMED(magnitude, "get_magnitude");
    VX_METHOD_NAMED(sqrMagnitude, "get_sqrMagnitude");
    VX_METHOD(Distance);
    VX_METHOD(SqrMagnitude);
    VX_METHOD_NAMED(zero, "get_zero");
    VX_METHOD_NAMED(one, "get_one");
    VX_METHOD_NAMED(up, "get_up");
}

VX_REGISTER_CLASS(Vector3, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(x);
    VX_FIELD(y);
    VX_FIELD(z);
    VX_METHOD(Lerp);
    VX_METHOD(GetHashCode);
    VX_OVERLOAD(Equals, bool (Self::*)(const vx::Ref<vx::ScriptObject>&) const);
    VX_METHOD(Normalize);
    VX_METHOD_NAMED(normalized, "get_normalized");
    VX_METHOD(Magnitude);
    VX_METHOD(SqrMagnitude);
    // Distinct from SqrMagnitude above, which is static and takes its vector as an argument; this
    // one reads the instance.
    VX_METHOD_NAMED(sqrMagnitude, "get_sqrMagnitude");
    VX_METHOD(Dot);
    VX_METHOD(Distance);
    VX_METHOD(Min);
    VX_METHOD(Max);
    // Both text forms share one script name and are told apart by their signatures, hence an entry
    // for each.
    VX_OVERLOAD(ToString, vx::String (Vector3::*)() const);
    VX_OVERLOAD(ToString, vx::String (Vector3::*)(const vx::String&) const);
    VX_METHOD_NAMED(zero, "get_zero");
    VX_METHOD_NAMED(one, "get_one");
    VX_METHOD_NAMED(forward, "get_forward");
    VX_METHOD_NAMED(back, "get_back");
    VX_METHOD_NAMED(up, "get_up");
    VX_METHOD_NAMED(down, "get_down");
    VX_METHOD_NAMED(left, "get_left");
    VX_METHOD_NAMED(right, "get_right");
}

// ToString needs no signature here because Vector4 declares a single version of it, unlike
// Vector3.
VX_REGISTER_CLASS(Vector4, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(x);
    VX_FIELD(y);
    VX_FIELD(z);
    VX_FIELD(w);
    VX_METHOD(GetHashCode);
    VX_OVERLOAD(Equals, bool (Self::*)(const vx::Ref<vx::ScriptObject>&) const);
    VX_METHOD(ToString);
    VX_METHOD(Dot);
    VX_METHOD(SqrMagnitude);
    VX_METHOD_NAMED(sqrMagnitude, "get_sqrMagnitude");
    VX_METHOD_NAMED(zero, "get_zero");
}
}
