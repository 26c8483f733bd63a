// TextAsset: its registration, its text operations and its stored form.
#include <gtest/gtest.h>

#include "Runtime/Misc/TextAsset.h"
#include "Tests/Runtime/Serialize/RedirectRoundTripSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
// Checks a TextAsset through its class IDs and defaults, its setters and getters, and its
// serialized form. The tests take their objects from the ObjectModelTest fixture. The stored form
// is checked twice: once as exact bytes after a write and read back, and once as the type tree
// that describes the same two string fields.
class TextAssetTest : public ObjectModelTest
{
};

TEST_F(TextAssetTest, IsRegisteredAsANamedObject)
{
    EXPECT_EQ(49, Object::StringToClassID("TextAsset"));
    EXPECT_EQ(130, Object::GetSuperClassID(49));
    EXPECT_TRUE(Object::IsDerivedFromClassID(49, 130));
    TextAsset* asset = static_cast<TextAsset*>(Object::Produce(49, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ("", asset->GetScript());
    EXPECT_EQ("", asset->GetPathName());
}

TEST_F(TextAssetTest, TextOperations)
{
    TextAsset& asset = *NewObject<TextAsset>();
    EXPECT_TRUE(asset.SetScript("first", true));
    EXPECT_EQ("first", asset.GetScript());
    EXPECT_TRUE(asset.SetScript("second"));
    EXPECT_EQ("second", asset.GetScript());
    asset.SetScriptDontDirty("third");
    EXPECT_EQ("third", asset.GetScript());
    EXPECT_EQ("", asset.GetScriptClassName());
    // Compares addresses, not text: two separate assets must hand out a reference to one shared
    // string.
    EXPECT_EQ(&asset.GetScriptClassName(), &NewObject<TextAsset>()->GetScriptClassName());
}

TEST_F(TextAssetTest, TheTextThenThePathEachPaddedToFourBytes)
{
    TextAsset& source = *NewObject<TextAsset>();
    source.SetScript("hello");
    source.SetPathName("ab");
    TextAsset& copy = *NewObject<TextAsset>();
    const std::vector<uint8_t> bytes = WriteThenRead(source, copy);
    // Each string is a four-byte little-endian length, its characters, then zeros up to the next
    // multiple of four. "hello" takes 4 + 5 = 9 bytes and is padded to 12; "ab" takes 6 and is
    // padded to 8. The length counts the characters without the padding.
    const std::vector<uint8_t> expected = {0, 0, 0, 0,                               // m_Name: empty
                                           5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0,  // m_Script
                                           2, 0, 0, 0, 'a', 'b', 0, 0};           // m_PathName
    EXPECT_EQ(expected, bytes);
    EXPECT_EQ("hello", copy.GetScript());
    EXPECT_EQ("ab", copy.GetPathName());
}

TEST_F(TextAssetTest, TypeTreeHoldsTwoStrings)
{
    TextAsset& asset = *NewObject<TextAsset>();
    const TypeTree tree = GenerateRootedTypeTree(asset, "TextAsset");
    for (const char* field : {"m_Script", "m_PathName"})
    {
        const TypeTree* node = FindAttributeInTypeTreeNoArrays(tree, field);
        ASSERT_NE(nullptr, node) << field;
        EXPECT_EQ("string", node->m_Type) << field;
        ASSERT_EQ(1u, node->m_Children.size()) << field;
        // A string node has one child, the array that holds its characters; the size check above
        // must pass before this dereference.
        const TypeTree& array = *node->m_Children.begin();
        EXPECT_EQ("Array", array.m_Type) << field;
        // Set by any matching child, so the array may have other children in any order.
        bool hasCharData = false;
        for (const TypeTree& child : array.m_Children)
            hasCharData |= child.m_Name == "data" && child.m_Type == "char" && child.m_ByteSize == 1;
        EXPECT_TRUE(hasCharData) << field;
    }
}
}  // namespace
