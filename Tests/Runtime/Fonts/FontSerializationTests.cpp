// The font's stored form: field order and sizes, the float font size, glyph
// entries dropped for dynamic fonts, and a round trip through the engine's
// binary writer and reader.
#include <cstring>
#include <limits>

#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/Fonts/FontObjectSupport.h"

namespace
{
// Builds the expected bytes by hand with Bytes, field by field, so that the engine's writer is
// checked against something other than its own reader. The tests rely on the fixed sizes this
// gives to patch single fields inside stored data.
class FontSerializationTest : public FontObjectTest
{
protected:
    // Little-endian writer of the expected stored form.
    struct Bytes
    {
        std::vector<uint8_t> data;
        // The argument's type decides how many bytes are written, which is why the callers cast:
        // Put(int32_t(1)) adds four bytes, Put(uint8_t(1)) one. The bytes are copied as they lie
        // in memory, so the result is little-endian only on a little-endian host.
        template <class T>
        Bytes& Put(T value)
        {
            uint8_t raw[sizeof(T)];
            memcpy(raw, &value, sizeof(T));
            data.insert(data.end(), raw, raw + sizeof(T));
            return *this;
        }
        // Pads with zeros to the next multiple of four, counted from the start of the record: 5
        // bytes become 8, and 8 stay 8.
        Bytes& Align()
        {
            while (data.size() % 4 != 0)
                data.push_back(0);
            return *this;
        }
        Bytes& String(const std::string& text)
        {
            // Length, characters, padding: "F" takes 4 + 1 + 3 = 8 bytes, and an empty string just
            // the 4 of its length.
            Put(int32_t(text.size()));
            data.insert(data.end(), text.begin(), text.end());
            return Align();
        }
    };
};

TEST_F(FontSerializationTest, StaticFontStoredForm)
{
    Font* font = objects.New<Font>();
    font->SetName("F");
    font->m_AsciiStartOffset = 32;
    font->m_FontSize = 13;
    font->m_Ascent = 11.5f;
    font->m_DefaultStyle = 2;
    font->m_FontRenderingMode = 1;
    Font::CharacterInfo entry;
    entry.index = 33;
    entry.uv = Rectf(0.5f, 0.25f, 0.125f, -0.125f);
    entry.vert = Rectf(1, 2, 3, -4);
    entry.width = 7.0f;
    entry.flipped = true;
    font->m_CharacterRects.push_back(entry);
    font->m_KerningValues[{65, 86}] = -1.5f;
    font->m_FontNames = {"Ab"};

    Bytes expected;
    expected.String("F");
    // Fields not set above are expected with a new font's defaults, such as 1 and 0.1, so a
    // changed default fails here as well.
    expected.Put(int32_t(32)).Put(1.0f).Put(0.1f).Put(int32_t(1)).Put(int32_t(0)).Put(int32_t(0));
    expected.Put(int32_t(0)).Put(int32_t(0));  // no material
    expected.Put(int32_t(1)).Put(uint32_t(33));
    for (float v : {0.5f, 0.25f, 0.125f, -0.125f, 1.0f, 2.0f, 3.0f, -4.0f, 7.0f})
        expected.Put(v);
    // The flag is one byte, padded so that the next field starts aligned. An entry thus takes 4 +
    // 9 * 4 + 1 + 3 = 44 bytes.
    expected.Put(uint8_t(1)).Align();
    expected.Put(int32_t(0)).Put(int32_t(0));  // no texture
    // A kerning pair is stored as two 16-bit codes and a float, 8 bytes without padding.
    expected.Put(int32_t(1)).Put(uint16_t(65)).Put(uint16_t(86)).Put(-1.5f);
    expected.Put(0.1f).Align();
    expected.Put(int32_t(0)).Align();  // no font data
    // The size is an int in the class but a float in the stored form, hence 13.0f.
    expected.Put(13.0f).Put(11.5f).Put(uint32_t(2));
    expected.Put(int32_t(1)).String("Ab");
    expected.Put(int32_t(0)).Align();
    expected.Put(int32_t(1));
    EXPECT_EQ(WriteStoredObject(*font), expected.data);
}

// The stored record is version 4, its glyph entries version 2, and the
// fields after the glyph entries but the last are hidden.
TEST_F(FontSerializationTest, TypeTreeVersionsAndHiddenFields)
{
    Font* font = objects.New<Font>();
    TypeTree tree;
    GenerateTypeTree(*font, &tree);
    EXPECT_EQ(tree.m_Type, "Font");
    EXPECT_EQ(tree.m_Version, 4);
    const TypeTree* rects = FindAttributeInTypeTreeNoArrays(tree, "m_CharacterRects");
    ASSERT_NE(rects, nullptr);
    const TypeTree* element = rects;
    // A vector's element type lies some levels below its field, reached through the last child
    // each time. The walk also ends at a leaf, so a missing type shows up in the check below.
    while (!element->m_Children.empty() && element->m_Type != "CharacterInfo")
        element = &element->m_Children.back();
    EXPECT_EQ(element->m_Type, "CharacterInfo");
    EXPECT_EQ(element->m_Version, 2);
    const struct
    {
        const char* field;
        const char* type;
        TransferMetaFlags flag;
    } fields[] = {{"m_AsciiStartOffset", "int", 0},  {"m_ConvertCase", "int", 0},
                  {"m_Texture", "PPtr<Texture>", 1}, {"m_PixelScale", "float", 1},
                  {"m_FontSize", "float", 1},        {"m_DefaultStyle", "unsigned int", 1},
                  {"m_FallbackFonts", "vector", 1},  {"m_FontRenderingMode", "int", 0}};
    for (const auto& f : fields)
    {
        const TypeTree* node = FindAttributeInTypeTreeNoArrays(tree, f.field);
        ASSERT_NE(node, nullptr) << f.field;
        EXPECT_EQ(node->m_Type, f.type) << f.field;
        // Bit 0 of the meta flag is the hidden mark; the other bits are left out of the
        // comparison.
        EXPECT_EQ(node->m_MetaFlag & 1, f.flag) << f.field;
    }
}

TEST_F(FontSerializationTest, RoundTripAndTruncatedSize)
{
    Font* source = objects.New<Font>();
    source->m_FontSize = 20;
    source->m_LineSpacing = 23.0f;
    Font::CharacterInfo entry;
    // The largest value marks an entry without a number. Awaking the copy gives each such entry
    // its position, so the third one is expected to have index 2.
    entry.index = 0xFFFFFFFFu;
    entry.width = 4.0f;
    source->m_CharacterRects.assign(3, entry);
    source->m_KerningValues[{0x99AC, 65}] = 2.0f;
    source->m_KerningValues[{65, 0x99AC}] = 3.0f;
    std::vector<uint8_t> bytes = WriteStoredObject(*source);

    Font* copy = objects.New<Font>();
    ReadStoredObject(bytes, *copy);
    copy->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(copy->m_FontSize, 20);
    EXPECT_EQ(copy->m_LineSpacing, 23.0f);
    ASSERT_EQ(copy->m_CharacterRects.size(), 3u);
    EXPECT_EQ(copy->m_CharacterRects[2].index, 2u);
    EXPECT_EQ(copy->m_KerningValues.size(), 2u);
    // Pairs are ordered by their first code, so (65, 0x99AC) leads although it was added last.
    EXPECT_EQ(copy->m_KerningValues.begin()->first.first, 65);

    // The size is stored as a float and read back truncated toward zero.
    const float stored[] = {13.9f, -2.5f, 1e20f, std::numeric_limits<float>::quiet_NaN()};
    // 13.9 gives 13 and -2.5 gives -2, not -3. A value beyond the range of int and a NaN both give
    // 0.
    const int expectedSizes[] = {13, -2, 0, 0};
    // Counting back from the end works because this font has no names and no fallbacks: each list
    // is then only its 4-byte count, and six 4-byte values remain.
    const size_t sizeOffset = bytes.size() - 4 * 6;  // size, ascent, style, names, fallbacks, mode
    for (size_t i = 0; i < 4; ++i)
    {
        std::vector<uint8_t> edited = bytes;
        memcpy(&edited[sizeOffset], &stored[i], 4);
        Font* read = objects.New<Font>();
        ReadStoredObject(edited, *read);
        EXPECT_EQ(read->m_FontSize, expectedSizes[i]) << stored[i];
    }
}

TEST_F(FontSerializationTest, DynamicFontDropsStoredGlyphs)
{
    Font* source = objects.New<Font>();
    Font::CharacterInfo entry;
    entry.width = 4.0f;
    source->m_CharacterRects.assign(2, entry);
    std::vector<uint8_t> staticBytes = WriteStoredObject(*source);
    // Mark the stored font dynamic: its entries are read and dropped.
    const int32_t dynamic = Font::kDynamicFont;
    // 4 bytes for the length of the empty name plus 5 * 4 for the fields before it put the value
    // at offset 24.
    const size_t convertCaseOffset = 4 + 4 * 5;  // empty name, then five fields
    // Patching the bytes leaves the two entries in the data, which a dynamic font's own writer
    // would not do. The reader has to consume them to find the later fields.
    memcpy(&staticBytes[convertCaseOffset], &dynamic, 4);
    Font* read = objects.New<Font>();
    ReadStoredObject(staticBytes, *read);
    EXPECT_TRUE(read->IsDynamic());
    EXPECT_TRUE(read->m_CharacterRects.empty());
    EXPECT_EQ(read->m_FontRenderingMode, 0);

    source->m_ConvertCase = Font::kDynamicFont;
    std::vector<uint8_t> dynamicBytes = WriteStoredObject(*source);
    // The dynamic form is shorter by the two entries of 44 bytes, 88 in all; the entry count is
    // stored in both.
    EXPECT_EQ(dynamicBytes.size() + 2 * 44, staticBytes.size());
}
}
