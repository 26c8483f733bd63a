// BoneWeight: the script-facing skinning weight record, the weights and
// indices of up to four bones. Equals compares the weights exactly, ==
// as Vector4's approximate test.
#pragma once

#include <cstdint>

#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
struct BoneWeight
{
    VX_SCRIPT_STRUCT(BoneWeight)

    float m_Weight0 = 0.0f;
    float m_Weight1 = 0.0f;
    float m_Weight2 = 0.0f;
    float m_Weight3 = 0.0f;
    int32_t m_BoneIndex0 = 0;
    int32_t m_BoneIndex1 = 0;
    int32_t m_BoneIndex2 = 0;
    int32_t m_BoneIndex3 = 0;

    float get_weight0() const { return m_Weight0; }
    void set_weight0(float value) { m_Weight0 = value; }
    float get_weight1() const { return m_Weight1; }
    void set_weight1(float value) { m_Weight1 = value; }
    float get_weight2() const { return m_Weight2; }
    void set_weight2(float value) { m_Weight2 = value; }
    float get_weight3() const { return m_Weight3; }
    void set_weight3(float value) { m_Weight3 = value; }
    int32_t get_boneIndex0() const { return m_BoneIndex0; }
    void set_boneIndex0(int32_t value) { m_BoneIndex0 = value; }
    int32_t get_boneIndex1() const { return m_BoneIndex1; }
    void set_boneIndex1(int32_t value) { m_BoneIndex1 = value; }
    int32_t get_boneIndex2() const { return m_BoneIndex2; }
    void set_boneIndex2(int32_t value) { m_BoneIndex2 = value; }
    int32_t get_boneIndex3() const { return m_BoneIndex3; }
    void set_boneIndex3(int32_t value) { m_BoneIndex3 = value; }

    Vector4 Weights() const { return Vector4(m_Weight0, m_Weight1, m_Weight2, m_Weight3); }
    bool SameIndices(const BoneWeight& other) const
    {
        return m_BoneIndex0 == other.m_BoneIndex0 && m_BoneIndex1 == other.m_BoneIndex1 &&
               m_BoneIndex2 == other.m_BoneIndex2 && m_BoneIndex3 == other.m_BoneIndex3;
    }

    // Right shifts keep the sign, as the runtime's shifts of Int32 do.
    int32_t GetHashCode() const
    {
        return m_BoneIndex0 ^ (m_BoneIndex1 << 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^
               (FloatHash(m_Weight0) << 5) ^ (FloatHash(m_Weight1) << 4) ^ (FloatHash(m_Weight2) >> 4) ^
               (FloatHash(m_Weight3) >> 3);
    }
    bool Equals(const BoneWeight& other) const { return SameIndices(other) && Weights().Equals(other.Weights()); }
    bool Equals(const vx::Ref<vx::ScriptObject>& other) const { return BoxedEquals(*this, other); }
    static bool op_Equality(BoneWeight lhs, BoneWeight rhs)
    {
        return lhs.SameIndices(rhs) && lhs.Weights() == rhs.Weights();
    }
    static bool op_Inequality(BoneWeight lhs, BoneWeight rhs) { return !op_Equality(lhs, rhs); }
};

static_assert(sizeof(BoneWeight) == 32, "BoneWeight is four floats and four ints");
}
