// The part of the Kinetra library that loading clips uses: ids, keywords,
// the clip-muscle tables, the human vocabulary and defaults, value arrays,
// the chained allocator and the clip muscle constant's defaults.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "Runtime/Kinetra/animation/clipmuscle.h"
#include "Runtime/Kinetra/generic/crc32.h"
#include "Runtime/Kinetra/generic/memory.h"
#include "Runtime/Kinetra/generic/stringtable.h"
#include "Runtime/Kinetra/generic/valuearray.h"
#include "Runtime/Kinetra/human/human.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Kinetra_KinetraLoadSliceTests
{
using namespace Kinetra;

namespace
{
// The CRC-32 written bit by bit, as a reference for the table form.
uint32_t BitwiseCrc32(const std::string& text)
{
    // The register starts as all ones and is complemented on return, so text with no bytes gives
    // ~0xFFFFFFFF = 0, the value the empty-string check below expects.
    uint32_t c = 0xFFFFFFFFu;
    // Each byte is read as unsigned char; a signed char of 0x80 or more would sign-extend and
    // disturb the upper 24 bits of the register.
    for (unsigned char byte : text)
    {
        c ^= byte;
        // Eight steps consume one byte, lowest bit first, which is why the polynomial is in its
        // reflected form and the shift goes right.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    }
    return ~c;
}
}

TEST(KinetraIds, StandardCrc32)
{
    InitializeCrc32Table();
    // 0xCBF43926 is the published check value of the standard CRC-32 for these nine digits, so
    // this line does not depend on the reference function above.
    EXPECT_EQ(0xCBF43926u, crc32("123456789"));
    EXPECT_EQ(0u, crc32(""));
    // A null pointer hashes like empty text rather than being dereferenced.
    EXPECT_EQ(0u, crc32(nullptr));
    EXPECT_EQ(BitwiseCrc32("GravityWeight"), crc32("GravityWeight"));
}

TEST(KinetraIds, KeywordTable)
{
    const KeywordEntry* table = ReserveKeywordTable();
    // A second call must return the same table, so a pointer kept from an earlier call stays
    // usable.
    EXPECT_EQ(table, ReserveKeywordTable());
    EXPECT_EQ(BitwiseCrc32("T"), CRCKey(0));
    EXPECT_EQ(BitwiseCrc32("GravityWeight"), CRCKey(eGravityWeight));
    EXPECT_EQ(BitwiseCrc32("DynamicCurve"), CRCKey(102));
    // Recomputing each id from its keyword catches an entry whose id and text have drifted apart;
    // the streamed index names the entry that failed.
    for (int i = 0; i < eLastString; ++i)
        EXPECT_EQ(BitwiseCrc32(table[i].keyword), table[i].id) << i;
}

TEST(KinetraClipMuscle, NameTableAndSortedIds)
{
    animation::InitializeMuscleClipTables();
    const std::pair<int, const char*> anchors[] = {
        {0, "MotionT.x"},         {14, "LeftFootT.x"},          {41, "RightHandQ.w"},
        {42, "Spine Front-Back"}, {93, "Right Hand In-Out"},    {94, "LeftHand.Thumb.1 Stretched"},
        {113, "LeftHand.Little.3 Stretched"}, {133, "RightHand.Little.3 Stretched"},
    };
    for (const auto& anchor : anchors)
        EXPECT_STREQ(anchor.second, animation::s_ClipMuscleNameArray[anchor.first]) << anchor.first;
    // The three smallest ids: Right Hand Down-Up, MotionT.x, LeftHandQ.w.
    EXPECT_EQ(92u, animation::s_ClipMuscleIndexIdArray[0].index);
    // The position in this array is the rank by id, while the index field points back into the
    // name table: rank 1 belongs to name 0.
    EXPECT_EQ(0u, animation::s_ClipMuscleIndexIdArray[1].index);
    EXPECT_EQ(34u, animation::s_ClipMuscleIndexIdArray[2].index);
    EXPECT_STREQ("Right Hand Down-Up", animation::s_ClipMuscleNameArray[92]);
    std::set<uint32_t> ids;
    size_t longest = 0;
    for (int i = 0; i < animation::s_ClipMuscleCurveCount; ++i)
    {
        const animation::MuscleIndexId& entry = animation::s_ClipMuscleIndexIdArray[i];
        EXPECT_EQ(crc32(animation::s_ClipMuscleNameArray[entry.index]), entry.id);
        if (i > 0)
        {
            // Strictly less, not less or equal: two names with the same id would fail here. Entry
            // 0 has no predecessor, hence the guard.
            EXPECT_LT(animation::s_ClipMuscleIndexIdArray[i - 1].id, entry.id);
        }
        // The lookup returns the position in the name table, not the rank in the sorted array, so
        // for the smallest id it gives 92 and not 0.
        EXPECT_EQ(static_cast<int32_t>(entry.index), animation::FindMuscleIndex(entry.id));
        ids.insert(entry.id);
        longest = std::max(longest, std::strlen(animation::s_ClipMuscleNameArray[i]));
    }
    EXPECT_EQ(134u, ids.size());
    // 28 is the length of "RightHand.Little.3 Stretched" without its terminator, so a buffer for
    // any of these names needs 29 bytes.
    EXPECT_EQ(28u, longest);
    EXPECT_EQ(-1, animation::FindMuscleIndex(crc32("NotAMuscle")));
    // Built again, the tables come out the same.
    animation::InitializeMuscleClipTables();
    EXPECT_EQ(92u, animation::s_ClipMuscleIndexIdArray[0].index);
}

TEST(KinetraClipMuscle, DefaultsAndQueries)
{
    animation::ClipMuscleConstant constant;
    EXPECT_EQ(0.0f, constant.m_StartTime);
    EXPECT_EQ(1.0f, constant.m_StopTime);
    EXPECT_TRUE(constant.m_KeepOriginalPositionY);
    EXPECT_FALSE(constant.m_KeepOriginalPositionXZ || constant.m_LoopTime || constant.m_Mirror);
    for (int32_t index : constant.m_IndexArray)
        EXPECT_EQ(-1, index);
    EXPECT_FALSE(animation::HasMotionCurves(constant));
    EXPECT_EQ(0u, animation::GetClipCurveCount(constant));
    // Curve index 0 is a real curve, because the empty mark is -1. Setting this one slot to 0 is
    // enough to make the motion query true.
    constant.m_IndexArray[6] = 0;
    EXPECT_TRUE(animation::HasMotionCurves(constant));
    EXPECT_EQ(math::float4(0, 0, 0, 1), constant.m_StartX.q);
    EXPECT_EQ(math::float4(1, 1, 1, 1), constant.m_StartX.s);
}

TEST(KinetraHuman, NamesAndDefaults)
{
    EXPECT_STREQ("Hips", human::BoneName(0));
    EXPECT_STREQ("Jaw", human::BoneName(23));
    EXPECT_STREQ("Right Hand In-Out", human::MuscleName(51));
    EXPECT_STREQ("Spread", hand::FingerDoFName(1));
    EXPECT_STREQ("Little", hand::FingerName(4));
    EXPECT_STREQ("Distal", hand::PhalangeName(2));
    human::Human h;
    EXPECT_FLOAT_EQ(24.0f / 82.5f, h.m_HumanBoneMass[8]);
    EXPECT_FLOAT_EQ(12.0f / 82.5f, h.m_HumanBoneMass[0]);
    EXPECT_EQ(0.0f, h.m_HumanBoneMass[21]);
    float sum = 0;
    for (float m : h.m_HumanBoneMass)
        sum += m;
    // The masses are fractions of 82.5 and should add up to one whole; the tolerance absorbs the
    // rounding of the float additions.
    EXPECT_NEAR(1.0f, sum, 1e-6f);
    EXPECT_EQ(-1, h.m_HumanBoneIndex[5]);
    EXPECT_EQ(0.05f, h.m_LegStretch);
    EXPECT_FALSE(h.m_HasLeftHand);
    hand::Hand leftHand;
    for (int32_t index : leftHand.m_HandBoneIndex)
        EXPECT_EQ(-1, index);
    // Exact comparison: the stored offset has to be this six-digit literal, as the float nearest
    // to the square root of one half is a different value.
    EXPECT_EQ(0.707107f, human::HumanGetGoalOrientationOffset(human::kLeftHandGoal).x);
    hand::HandPose a, b;
    a.m_DoFArray[7] = 0.25f;
    a.m_Grab = 3.0f;
    // The copy runs from the first argument to the second and carries the DoF values but not
    // m_Grab: a holds 3 there, and b still reads 0.
    hand::HandPoseCopy(a, b);
    EXPECT_EQ(0.25f, b.m_DoFArray[7]);
    EXPECT_EQ(0.0f, b.m_Grab);
}

TEST(KinetraMemory, ChainedAllocatorBlocks)
{
    memory::ChainedAllocator alloc(4096);
    // The request exceeds the 4096-byte block, so it gets a second block of exactly 5000 bytes
    // instead of one rounded up to a multiple of the default size.
    void* big = alloc.Allocate(5000, 16);
    ASSERT_NE(nullptr, big);
    ASSERT_EQ(2, alloc.GetBlockCount());
    EXPECT_EQ(4096u, alloc.GetBlockCapacity(0));
    EXPECT_EQ(5000u, alloc.GetBlockCapacity(1));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(big) % 16);
    alloc.Reset();
    EXPECT_EQ(0, alloc.GetBlockCount());

    // After the reset, the reservation alone sets the block size: 2000, not 4096. The 1680 bytes
    // fit even with 15 bytes of alignment padding, leaving about 300 for the small requests.
    alloc.Reserve(2000);
    void* constant = alloc.Allocate(1680, 16);
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ(1, alloc.GetBlockCount());
    EXPECT_EQ(2000u, alloc.GetBlockCapacity(0));
    // Small allocations pack into the block, aligned.
    char* a = static_cast<char*>(alloc.Allocate(3, 4));
    char* b = static_cast<char*>(alloc.Allocate(8, 8));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(b) % 8);
    // With a on a 4-byte boundary, its 3 bytes plus padding put b either 4 or 8 bytes further on,
    // so a gap of 16 would mean wasted space.
    EXPECT_LT(b - a, 16);
    EXPECT_EQ(1, alloc.GetBlockCount());
    alloc.Reserve(0);
    EXPECT_EQ(1, alloc.GetBlockCount());
}

TEST(KinetraMemory, InPlaceAllocatorHandsOutItsBlockFrontToBack)
{
    // The block itself is aligned to 16, so offsets from its start are aligned exactly when the
    // addresses are; the expected offsets below rely on that.
    alignas(16) static uint8_t block[64];
    memory::InPlaceAllocator alloc(block, sizeof(block));
    struct Step
    {
        size_t size, alignment;
        ptrdiff_t at;  // −1: refused
    };
    // The steps share one allocator, so their order matters. 8 bytes end at 8, the next request
    // rounds up to 16 and ends at 20, 40 bytes end at 60, and the last 4 fill the block to 64. A
    // zero-size request then still succeeds, with the one-past-the-end address.
    const Step steps[] = {
        {8, 1, 0}, {4, 16, 16}, {40, 4, 20}, {4, 4, 60},
        // Full: one byte more is refused, and so is a size that would wrap.
        {1, 1, -1}, {SIZE_MAX, 1, -1}, {0, 1, 64},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.size);
        uint8_t* p = static_cast<uint8_t*>(alloc.Allocate(step.size, step.alignment));
        EXPECT_EQ(p == nullptr ? -1 : p - block, step.at);
    }
    memory::InPlaceAllocator none(nullptr, 0);
    // Without a block even a zero-size request yields null, unlike the same request on the full
    // block above.
    EXPECT_EQ(nullptr, none.Allocate(0, 1));
}

TEST(KinetraValues, ConstantsArraysAndMasks)
{
    memory::ChainedAllocator alloc;
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, 3, alloc);
    ASSERT_NE(nullptr, constant);
    ASSERT_EQ(3u, constant->m_Count);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(kFloatType, constant->m_ValueArray.Get()[i].m_Type);
        EXPECT_EQ(i, constant->m_ValueArray.Get()[i].m_Index);
    }
    constant->m_ValueArray.Get()[1].m_ID = crc32("Speed");
    // m_Index counts within a type, not across the constant. After this change the types are
    // float, float, quaternion with slots 0, 1 and 0, which gives the two floats and one
    // quaternion counted below.
    constant->m_ValueArray.Get()[2].m_Type = kQuaternionType;
    constant->m_ValueArray.Get()[2].m_Index = 0;
    EXPECT_EQ(1, FindValueIndex(constant, crc32("Speed")));
    EXPECT_EQ(-1, FindValueIndex(constant, crc32("Missing")));
    EXPECT_EQ(-1, FindValueIndex(nullptr, 0));

    // A count smaller than the source's keeps only the leading values, so the quaternion at
    // position 2 is left out.
    ValueArrayConstant* copy = CreateValueArrayConstantCopy(constant, 2, alloc);
    ASSERT_EQ(2u, copy->m_Count);
    EXPECT_EQ(crc32("Speed"), copy->m_ValueArray.Get()[1].m_ID);

    ValueArray* values = CreateValueArray(constant, alloc);
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(2u, values->m_FloatValues.count);
    EXPECT_EQ(1u, values->m_QuaternionValues.count);
    EXPECT_EQ(0u, values->m_BoolValues.count);
    // Quaternions start with w at 1 rather than all zero, while floats start at 0.
    EXPECT_EQ(1.0f, values->m_QuaternionValues[0].w);
    EXPECT_EQ(0.0f, values->m_FloatValues[1]);
    ValueArrayMask* mask = CreateValueArrayMask(constant, alloc);
    EXPECT_EQ(0u, mask->m_BoolValues.count);
    EXPECT_EQ(2u, mask->m_FloatValues.count);
    EXPECT_FALSE(mask->m_FloatValues[0]);
    DestroyValueArrayMask(mask, alloc);
    DestroyValueArray(values, alloc);
    DestroyValueArrayConstant(copy, alloc);
    DestroyValueArrayConstant(constant, alloc);
    DestroyValueArray(nullptr, alloc);
    DestroyValueArrayConstant(nullptr, alloc);
    ValueConstant fresh;
    EXPECT_EQ(10u, fresh.m_Type);
}
}  // namespace file_Runtime_Kinetra_KinetraLoadSliceTests
