// LayerMask: a value with one bit per layer (bit n = layer n), and the
// lookups between layer numbers and names.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"

namespace VexelEngine
{
struct LayerMask
{
    VX_SCRIPT_STRUCT(LayerMask)

    int32_t m_Mask = 0;

    int32_t value() const { return m_Mask; }
    void set_value(int32_t mask) { m_Mask = mask; }
    operator int32_t() const { return m_Mask; }
    static LayerMask FromInt(int32_t mask) { return LayerMask{mask}; }

    static vx::String LayerToName(int32_t layer);
    static int32_t NameToLayer(const vx::String& layerName);
    // The OR of the named layers' bits; names of no layer add nothing. A
    // null array raises the null-reference exception.
    static int32_t GetMask(const vx::Ref<vx::Array<vx::String>>& layerNames);
};
}
