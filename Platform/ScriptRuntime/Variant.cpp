// Variant conversions and boxing.
#include "Platform/ScriptRuntime/Variant.h"

#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace vx
{
namespace
{
template <class T>
bool TryUnbox(ScriptObject* object, Variant::Storage& out)
{
    if (auto* boxed = dynamic_cast<Boxed<T>*>(object))
    {
        out = boxed->value;
        return true;
    }
    return false;
}
}

Variant::Variant(String value)
{
    // A null string leaves the storage empty, so GetType gives kNull and not kString.
    if (!value.IsNull())
        m_Value = std::move(value);
}

Variant::Variant(Ref<ScriptObject> object)
{
    ScriptObject* raw = object.Get();
    if (raw == nullptr)
        return;
    if (auto* text = dynamic_cast<StringObject*>(raw))
    {
        m_Value = String(Ref<StringObject>(text));
        return;
    }
    // A failed attempt leaves m_Value alone, and the chain stops at the first box type that
    // matches.
    if (TryUnbox<bool>(raw, m_Value) || TryUnbox<int32_t>(raw, m_Value) || TryUnbox<int64_t>(raw, m_Value) ||
        TryUnbox<float>(raw, m_Value) || TryUnbox<double>(raw, m_Value))
        return;
    m_Value = std::move(object);
}

bool Variant::GetBoolean() const
{
    const bool* value = std::get_if<bool>(&m_Value);
    return value != nullptr && *value;
}

double Variant::ToDouble() const
{
    switch (GetType())
    {
        case kInt32: return std::get<int32_t>(m_Value);
        case kInt64: return double(std::get<int64_t>(m_Value));
        case kSingle: return std::get<float>(m_Value);
        case kDouble: return std::get<double>(m_Value);
        // Booleans and strings land here too: true gives 0, and so does "12".
        default: return 0.0;
    }
}

int32_t Variant::ToInt32() const
{
    if (GetType() == kInt32)
        return std::get<int32_t>(m_Value);
    return TruncateToInt32(ToDouble());
}

int64_t Variant::ToInt64() const
{
    // Going through double would lose digits above 2^53: 9007199254740993 would come back as
    // 9007199254740992.
    if (GetType() == kInt64)
        return std::get<int64_t>(m_Value);
    const double value = ToDouble();
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // 2^63 is the first double outside int64.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

String Variant::GetString() const
{
    const String* value = std::get_if<String>(&m_Value);
    return value != nullptr ? *value : String();
}

Ref<ScriptObject> Variant::ToObject() const
{
    return std::visit(
        [](const auto& value) -> Ref<ScriptObject> {
            using T = std::decay_t<decltype(value)>;
            // An empty variant has no value to box. The other branch needs its vx:: prefix, as the
            // member ToObject hides the free functions of that name.
            if constexpr (std::is_same_v<T, std::monostate>)
                return nullptr;
            else
                return vx::ToObject(value);
        },
        m_Value);
}
}
