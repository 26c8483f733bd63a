// EditorExtension and NamedObject: production, the shared and copied name,
// and the stored m_Name.
#include <gtest/gtest.h>

#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/BaseClasses/ObjectTestClasses.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"

namespace
{
// Makes objects through Object::Produce or NewObject and checks how their names are held, stored
// and described. The tests follow one name from SetName into memory, then through Transfer to
// bytes and back, and lastly into the type tree built from the same object. Several checks compare
// pointers instead of text, because what matters there is whether the name was copied.
class NamedObjectTest : public ObjectTestWithClasses
{
};

TEST_F(NamedObjectTest, NamedObjectIsAbstractAndEditorExtensionIsNot)
{
    EXPECT_EQ(nullptr, Object::Produce(NamedObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Object* extension = Object::Produce(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, extension);
    EXPECT_EQ(18, extension->GetClassID());
    EXPECT_STREQ("", extension->GetName());
    // The setter can be called on this class but keeps nothing, so the name stays empty.
    extension->SetName("ignored");
    EXPECT_STREQ("", extension->GetName());
}

TEST_F(NamedObjectTest, NameIsSharedForTableTextsAndCopiedOtherwise)
{
    TestAsset* asset = static_cast<TestAsset*>(Object::Produce(TestAsset::kClassID, 0, kMemTexture,
                                                               kCreateObjectDefault));
    EXPECT_STREQ("", asset->GetName());
    const char* emptyText = asset->GetName();
    asset->SetName("");
    // Equal pointers show that setting an empty name leaves the object on the same shared text.
    EXPECT_EQ(emptyText, asset->GetName());
    EXPECT_FALSE(asset->GetNameString().owns_heap_text());

    asset->SetName("TextMesh");
    // Comparing addresses proves that the name points at the manager's own text; a copy would read
    // the same but fail here.
    EXPECT_EQ(GetConstantStringManager().GetConstantString("TextMesh"), asset->GetName());
    EXPECT_FALSE(asset->GetNameString().owns_heap_text());

    asset->SetName("Grass");
    EXPECT_STREQ("Grass", asset->GetName());
    ASSERT_TRUE(asset->GetNameString().owns_heap_text());
    // The upper 16 bits of the header hold the label's id, so the copied text carries the label
    // the object was produced with.
    EXPECT_EQ(static_cast<uint32_t>(kMemTextureId), asset->GetNameString().heap_header() >> 16);
    const char* copy = asset->GetName();
    asset->SetName("Grass");
    EXPECT_EQ(copy, asset->GetName());
}

TEST_F(NamedObjectTest, NameIsStoredAsCountedBytesPaddedToFour)
{
    TestAsset* asset = static_cast<TestAsset*>(Object::Produce(TestAsset::kClassID, 0, kMemBaseObject,
                                                               kCreateObjectDefault));
    asset->SetName("Stone");
    MemoryBinaryWrite write;
    asset->Transfer(write);
    // Four bytes of count (5, low byte first), five letters and three zeros make 12 bytes, the
    // next multiple of four after 9.
    EXPECT_EQ((std::vector<uint8_t>{5, 0, 0, 0, 'S', 't', 'o', 'n', 'e', 0, 0, 0}), write.buffer);

    TestAsset* other = static_cast<TestAsset*>(Object::Produce(TestAsset::kClassID, 0, kMemBaseObject,
                                                               kCreateObjectDefault));
    MemoryBinaryRead read(write.buffer);
    other->Transfer(read);
    EXPECT_STREQ("Stone", other->GetName());
    // The reader must skip the padding too: stopping at 9 would misplace whatever field came next.
    EXPECT_EQ(12u, read.GetPosition());
}
// The name's type tree: one string node with meta flag 1 and alignment after
// it, holding the array of chars. A class without fields of its own keeps
// the root its base names; a node's flags take in its parents'.
TEST_F(NamedObjectTest, NameIsDescribedAsAStringOfChars)
{
    TestAsset* asset = NewObject<TestAsset>();
    TypeTree tree;
    GenerateTypeTree(*asset, &tree);
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ("NamedObject", tree.m_Type);
    ASSERT_EQ(1u, tree.m_Children.size());
    const TypeTree& name = tree.m_Children.front();
    EXPECT_EQ("m_Name", name.m_Name);
    EXPECT_EQ("string", name.m_Type);
    EXPECT_EQ(1u | kAlignAfterField, name.m_MetaFlag & (1u | kAlignAfterField));
    ASSERT_EQ(1u, name.m_Children.size());
    const TypeTree& array = name.m_Children.front();
    EXPECT_EQ("Array", array.m_Name);
    EXPECT_EQ("Array", array.m_Type);
    EXPECT_EQ(1u, array.m_MetaFlag & 1u);
    ASSERT_EQ(2u, array.m_Children.size());
    const TypeTree& data = array.m_Children.back();
    EXPECT_EQ("data", data.m_Name);
    EXPECT_EQ("char", data.m_Type);
    // Alignment belongs to the string as a whole; on the char element it would mean padding after
    // each letter.
    EXPECT_EQ(0u, data.m_MetaFlag & kAlignAfterField);
}
}  // namespace
