// A material's saved property values: their stored form (sorted by name
// text, first entry of a name wins), the pointer visitor, applying them to
// a run-time sheet with colour conversion, and the two merges.
#include <gtest/gtest.h>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/Shaders/VexelPropertySheet.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Runtime/Serialize/TransferTestHelpers.h"
#include "Tests/Runtime/Shaders/ColorSpaceFixture.h"

using Facetry::FastPropertyName;
using Facetry::PropertySheet;
// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Shaders_VexelPropertySheetTests
{
using namespace TransferTestHelpers;

namespace
{
// These tests check a material's saved property values by driving VexelPropertySheet through its
// transfers, its application to a run-time PropertySheet and its two merges. The storage tests
// compare against bytes built by hand with small helpers, so a change in layout shows as a byte
// difference. The apply tests share a fixture whose sheet defines one property of each kind, and
// only names that sheet knows can receive a value. Property names are interned ids, so a map's
// order in memory depends on which name was seen first, while the stored order must not.
FastPropertyName SheetProperty(const char* text) { return FastPropertyName(text); }

// A stored string is a 32-bit length, the characters, then zero bytes up to the next multiple of
// four. The length field is itself four bytes, so padding the whole run also aligns the text:
// "_Twice" gives 4 + 6 = 10 bytes, padded to 12, while a 12-character name ends at 16 and gets no
// padding.
Bytes StoredName(const char* text)
{
    Bytes bytes = Concat({Int32Bytes(static_cast<int32_t>(strlen(text))), Chars(text)});
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

// Copies the float's own bit pattern, so the comparison with written data is exact and involves no
// rounding.
Bytes FloatBytes(float value)
{
    Bytes bytes(4);
    memcpy(bytes.data(), &value, 4);
    return bytes;
}

TEST(VexelPropertySheetStore, WritesEachMapSortedByNameText)
{
    // The names carry a suffix used by this test alone, because a name interned earlier in the
    // process would keep its old id and the id order would no longer differ from the text order.
    VexelPropertySheet saved;
    // Interned in this order, so the ids order them b, a, _C.
    saved.m_Floats[SheetProperty("b_SortProbe")] = 2;
    saved.m_Floats[SheetProperty("a_SortProbe")] = 1;
    saved.m_Floats[SheetProperty("_C_SortProbe")] = 3;
    saved.m_Colors[SheetProperty("_Tint_SortProbe")] = VexelPropertySheet::SavedColor{0.1f, 0.2f, 0.3f, 0.4f};
    const Bytes written = WriteValue(saved);
    // The three maps follow one another, each led by its entry count: no textures, three floats,
    // one colour. By character code '_' (0x5F) comes before 'a' (0x61) and 'b' (0x62), so _C is
    // first although it was interned last.
    const Bytes expected = Concat({Int32Bytes(0), Int32Bytes(3), StoredName("_C_SortProbe"), FloatBytes(3),
                                   StoredName("a_SortProbe"), FloatBytes(1), StoredName("b_SortProbe"), FloatBytes(2),
                                   Int32Bytes(1), StoredName("_Tint_SortProbe"), FloatBytes(0.1f), FloatBytes(0.2f),
                                   FloatBytes(0.3f), FloatBytes(0.4f)});
    EXPECT_EQ(written, expected);
}

TEST(VexelPropertySheetStore, ReadingKeepsTheFirstEntryOfAName)
{
    // One texture entry (name, file id, path id, scale 2,3, offset 0.5,0.25), then two floats
    // under the same name, then an empty colour map. The second "_Twice" value, 9, has to be read
    // past without replacing the 1.
    const Bytes bytes = Concat({Int32Bytes(1), StoredName("_NewTexReadProbe"), Int32Bytes(0), Int32Bytes(0),
                                FloatBytes(2), FloatBytes(3), FloatBytes(0.5f), FloatBytes(0.25f), Int32Bytes(2),
                                StoredName("_Twice"), FloatBytes(1), StoredName("_Twice"), FloatBytes(9), Int32Bytes(0)});
    VexelPropertySheet saved;
    // An entry already present before the read must be gone afterwards: reading replaces a map's
    // contents rather than adding to them, which is why the size below is 1 and not 2.
    saved.m_Floats[SheetProperty("_Stale")] = 7;
    // The returned position must equal the input length, so a field read too short or too long is
    // caught even if the values happen to look right.
    EXPECT_EQ(ReadValue(bytes, saved), bytes.size());
    ASSERT_EQ(saved.m_Floats.size(), 1u);
    EXPECT_EQ(saved.m_Floats[SheetProperty("_Twice")], 1);
    // Uses at() because operator[] would quietly create a default entry and hide a missing one.
    const VexelPropertySheet::VexelTexEnv& texture = saved.m_TexEnvs.at(SheetProperty("_NewTexReadProbe"));
    EXPECT_EQ(texture.m_Scale.x, 2);
    EXPECT_EQ(texture.m_Offset.y, 0.25f);
    EXPECT_TRUE(texture.m_Texture.IsNull());
    // The text read was interned.
    EXPECT_NE(FastPropertyName("_NewTexReadProbe").index, -1);
}

TEST(VexelPropertySheetStore, TypeTreeNamesEveryField)
{
    // The sheet stays empty, yet the tree still describes the element type of each map, since the
    // tree records the layout and not the contents.
    VexelPropertySheet saved;
    TypeTree root;
    ProxyTransfer transfer(root, 0, &saved, sizeof(saved));
    transfer.Transfer(saved, "m_SavedProperties");
    // The first field transferred is the root itself.
    const TypeTree& node = root;
    EXPECT_EQ(node.m_Version, 2);
    EXPECT_EQ(Shape(node),
              "VexelPropertySheet m_SavedProperties (map m_TexEnvs (Array Array (int size, pair data (FastPropertyName "
              "first (string name (Array Array (int size, char data))), VexelTexEnv second (PPtr<Texture> m_Texture "
              "(int m_FileID, int m_PathID), Vector2f m_Scale (float x, float y), Vector2f m_Offset (float x, float "
              "y))))), map m_Floats (Array Array (int size, pair data (FastPropertyName first (string name (Array "
              "Array (int size, char data))), float second))), map m_Colors (Array Array (int size, pair data "
              "(FastPropertyName first (string name (Array Array (int size, char data))), ColorRGBA second (float r, "
              "float g, float b, float a)))))");
}

// Every colour and every placement vector is marked as a vector node.
void CountVectorNodes(const TypeTree& node, int& marked, int& unmarked)
{
    // Only these two types are counted, and the flag bit decides which counter grows. The
    // recursion then visits every child, so both counters cover the whole tree and must start at
    // zero.
    if (node.m_Type == "ColorRGBA" || node.m_Type == "Vector2f")
        ++((node.m_MetaFlag & 0x200000u) != 0 ? marked : unmarked);
    for (const TypeTree& child : node.m_Children)
        CountVectorNodes(child, marked, unmarked);
}

TEST(VexelPropertySheetStore, ColoursAndPlacementsAreVectorNodes)
{
    VexelPropertySheet saved;
    TypeTree root;
    ProxyTransfer transfer(root, 0, &saved, sizeof(saved));
    transfer.Transfer(saved, "m_SavedProperties");
    int marked = 0;
    int unmarked = 0;
    CountVectorNodes(root, marked, unmarked);
    // Each map describes its element once however many entries it holds, so the total is three
    // even for this empty sheet.
    EXPECT_EQ(marked, 3) << "m_Scale, m_Offset and the colour";
    EXPECT_EQ(unmarked, 0);
}

TEST(VexelPropertySheetStore, PointerVisitorSeesOnlyTextureReferences)
{
    VexelPropertySheet saved;
    saved.m_TexEnvs[SheetProperty("_A")].m_Texture.SetInstanceID(40);
    saved.m_TexEnvs[SheetProperty("_B")].m_Texture.SetInstanceID(60);
    saved.m_Floats[SheetProperty("_F")] = 1;
    // The functor records each reference it is asked about and supplies the new id, which the
    // transfer then writes back into the sheet.
    RecordingFunctor functor;
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.Transfer(saved, "m_SavedProperties", 0x4);
    ASSERT_EQ(functor.calls.size(), 2u);
    // The flag given to the outermost Transfer call must reach the nested texture reference, not
    // just the top-level field.
    EXPECT_EQ(functor.calls[0].second & 0x4, 0x4u);
    // Comparing the sum keeps the test independent of the order in which the two entries are
    // visited; together the ids must have grown by 2000.
    EXPECT_EQ(saved.m_TexEnvs[SheetProperty("_A")].m_Texture.GetInstanceID() + saved.m_TexEnvs[SheetProperty("_B")].m_Texture.GetInstanceID(),
              40 + 60 + 2000);
}

// Gives each test a sheet with a float, a tagged colour, a plain vector and a texture, so that
// every branch of applying saved values has a target.
class VexelPropertySheetApply : public ColorSpaceTest
{
protected:
    void SetUp() override
    {
        ColorSpaceTest::SetUp();
        Facetry::InitFacetry();
        sheet = new PropertySheet();
        sheet->SetFloat(SheetProperty("_Gloss"), 0.5f);
        // The tag is what separates _Color from _Params; both hold four floats, but only the
        // tagged one is converted in linear space.
        sheet->SetColorTag(SheetProperty("_Color"));
        sheet->SetVector(SheetProperty("_Color"), 1, 1, 1, 1);
        sheet->SetVector(SheetProperty("_Params"), 0, 0, 0, 0);
        sheet->SetRectTextureID(SheetProperty("_MainTex"), 0, 0, 0, 1, 1, 1, 1);
    }
    void TearDown() override
    {
        // The sheet is given up through Release rather than delete, and before the base fixture
        // restores its own state.
        sheet->Release();
        ColorSpaceTest::TearDown();
    }

    PropertySheet* sheet = nullptr;
};

TEST_F(VexelPropertySheetApply, OnlyNamesTheSheetDefinesAreApplied)
{
    VexelPropertySheet saved;
    saved.m_Floats[SheetProperty("_Gloss")] = 0.9f;
    saved.m_Floats[SheetProperty("_NotInShader")] = 4;
    // Saved colours also serve plain vector properties: r, g, b, a land in x, y, z, w, so g = 0.25
    // is read back as y.
    saved.m_Colors[SheetProperty("_Params")] = VexelPropertySheet::SavedColor{0.5f, 0.25f, 1, 0.5f};
    saved.AssignDefinedPropertiesTo(*sheet);
    EXPECT_EQ(sheet->GetFloat(SheetProperty("_Gloss")), 0.9f);
    EXPECT_FALSE(sheet->HasProperty(SheetProperty("_NotInShader")));
    EXPECT_EQ(sheet->GetVector(SheetProperty("_Params")).y, 0.25f);
}

TEST_F(VexelPropertySheetApply, TaggedColoursConvertInLinearSpaceOnly)
{
    VexelPropertySheet saved;
    // 0.5 takes the power branch of the sRGB curve, ((0.5 + 0.055) / 1.055)^2.4 = 0.21404, while
    // 0.04045 sits on the threshold and takes the linear branch, a division by 12.92. Blue at 1
    // maps to itself and alpha is never converted.
    saved.m_Colors[SheetProperty("_Color")] = VexelPropertySheet::SavedColor{0.5f, 0.04045f, 1, 0.5f};
    saved.m_Colors[SheetProperty("_Params")] = VexelPropertySheet::SavedColor{0.5f, 0.04045f, 1, 0.5f};
    saved.AssignDefinedPropertiesTo(*sheet);
    EXPECT_EQ(sheet->GetVector(SheetProperty("_Color")).x, 0.5f);

    SetLinear(true);
    // The same saved values are applied a second time, which shows that conversion happens on the
    // way into the sheet and leaves the stored colour alone.
    saved.AssignDefinedPropertiesTo(*sheet);
    const Vector4f& color = sheet->GetVector(SheetProperty("_Color"));
    EXPECT_NEAR(color.x, 0.2140411f, 1e-5f);
    EXPECT_EQ(color.y, 0.04045f / 12.92f);
    EXPECT_EQ(color.z, 1);
    EXPECT_EQ(color.w, 0.5f);
    // A vector property with the same values is applied unconverted.
    EXPECT_EQ(sheet->GetVector(SheetProperty("_Params")).x, 0.5f);
}

TEST_F(VexelPropertySheetApply, UnresolvedTextureIsAppliedAsNoneWithItsPlacement)
{
    VexelPropertySheet saved;
    VexelPropertySheet::VexelTexEnv& texture = saved.m_TexEnvs[SheetProperty("_MainTex")];
    // No object has this id, so the reference is set but resolves to nothing.
    texture.m_Texture.SetInstanceID(123456);
    texture.m_Scale = VexelPropertySheet::SavedVector2{2, 3};
    texture.m_Offset = VexelPropertySheet::SavedVector2{0.5f, 0.25f};
    // Starts from a bound texture with its own texel size, so the checks below prove that the old
    // id 77 and the 1/64 texel width were replaced and not merely left at their defaults.
    sheet->SetRectTextureID(SheetProperty("_MainTex"), 77, 64, 32, 1.0f / 64, 1.0f / 32, 1, 1);
    saved.AssignDefinedPropertiesTo(*sheet);
    const PropertySheet::TextureProperty* property = sheet->GetTextureProperty(SheetProperty("_MainTex"));
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->texEnv->GetTextureID(), 0u);
    // The companion vector packs the placement as scale in x, y and offset in z, w.
    const Vector4f& st = sheet->GetVector(SheetProperty("_MainTex_ST"));
    EXPECT_EQ(st.x, 2);
    EXPECT_EQ(st.y, 3);
    EXPECT_EQ(st.z, 0.5f);
    EXPECT_EQ(st.w, 0.25f);
    const Vector4f& texel = sheet->GetVector(SheetProperty("_MainTex_TexelSize"));
    EXPECT_EQ(texel.x, 1);
    EXPECT_EQ(texel.w, 1);
}

TEST_F(VexelPropertySheetApply, ShaderDefaultsFillTheGapsButNeverTheCompanions)
{
    VexelPropertySheet saved;
    // The sheet's own value for _Gloss is 0.5, so reading back 0.1 shows that a saved value wins
    // over a shader default.
    saved.m_Floats[SheetProperty("_Gloss")] = 0.1f;
    saved.AddNewFacetryProps(*sheet);
    EXPECT_EQ(saved.m_Floats[SheetProperty("_Gloss")], 0.1f);
    EXPECT_EQ(saved.m_Colors.count(SheetProperty("_Color")), 1u);
    EXPECT_EQ(saved.m_Colors.count(SheetProperty("_Params")), 1u);
    // The _ST and _TexelSize vectors accompany a texture, and the placement is already saved in
    // the texture entry. count() is used because operator[] would insert the very name being
    // tested for.
    EXPECT_EQ(saved.m_Colors.count(SheetProperty("_MainTex_ST")), 0u);
    EXPECT_EQ(saved.m_Colors.count(SheetProperty("_MainTex_TexelSize")), 0u);
    ASSERT_EQ(saved.m_TexEnvs.count(SheetProperty("_MainTex")), 1u);
    const VexelPropertySheet::VexelTexEnv& texture = saved.m_TexEnvs[SheetProperty("_MainTex")];
    EXPECT_TRUE(texture.m_Texture.IsNull());
    EXPECT_EQ(texture.m_Scale.x, 1);
    EXPECT_EQ(texture.m_Offset.x, 0);
}

// One name is in both sheets and three are only in the other, covering all three maps; existing
// values stay and absent names are copied with their contents.
TEST(VexelPropertySheetMerge, OtherEntriesFillOnlyMissingNames)
{
    VexelPropertySheet mine;
    mine.m_Floats[SheetProperty("_Both")] = 1;
    VexelPropertySheet other;
    other.m_Floats[SheetProperty("_Both")] = 2;
    other.m_Floats[SheetProperty("_Theirs")] = 3;
    other.m_TexEnvs[SheetProperty("_Tex")].m_Scale = VexelPropertySheet::SavedVector2{4, 4};
    other.m_Colors[SheetProperty("_Col")] = VexelPropertySheet::SavedColor{1, 0, 0, 1};
    mine.AddNewSerializedProps(other);
    EXPECT_EQ(mine.m_Floats[SheetProperty("_Both")], 1);
    EXPECT_EQ(mine.m_Floats[SheetProperty("_Theirs")], 3);
    EXPECT_EQ(mine.m_TexEnvs[SheetProperty("_Tex")].m_Scale.x, 4);
    EXPECT_EQ(mine.m_Colors[SheetProperty("_Col")].r, 1);
}
}  // namespace
}  // namespace file_Runtime_Shaders_VexelPropertySheetTests
