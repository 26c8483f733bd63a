// Type trees built from live objects: node shapes, byte sizes, alignment
// flags, indices, offsets, dotted-path lookup, copying, the metadata string
// reader and the field-rename registry.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Math/Vector3.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Runtime/Serialize/TransferTestHelpers.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

using TransferTestHelpers::Shape;

namespace
{
// Shaped like a behaviour: a game-object pointer, an enabled byte, Align.
class TypeTreeBehaviour : public EditorExtension
{
    VX_DECLARE_OBJECT(TypeTreeBehaviour, EditorExtension, 226, false)
    VX_DECLARE_TRANSFER_REDIRECTS(TypeTreeBehaviour)
public:
    TypeTreeBehaviour(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_GameObject, "m_GameObject");
        // The 0x101 given here comes back unchanged in the node's m_MetaFlag. The Align call after
        // it adds kAlignAfterField to this node, the last one transferred, so the order of these
        // lines decides which field carries the flag.
        transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
        transfer.Align();
    }

    PPtr<SerializeTestAsset> m_GameObject;
    uint8_t m_Enabled = 1;
};

// Shaped like a transform's position, with every container kind after it.
class TypeTreeShapes : public EditorExtension
{
    VX_DECLARE_OBJECT(TypeTreeShapes, EditorExtension, 227, false)
    VX_DECLARE_TRANSFER_REDIRECTS(TypeTreeShapes)
public:
    TypeTreeShapes(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        // The version set here is read back as m_Version of the root node, not of a field.
        transfer.SetVersion(3);
        transfer.Transfer(m_LocalPosition, "m_LocalPosition");
        transfer.Transfer(m_Text, "m_Text");
        transfer.Align();
        // No Align follows this vector, yet its Array node is expected to have kAlignAfterField:
        // the container transfer adds the flag itself.
        transfer.Transfer(m_Bytes, "m_Bytes");
        transfer.Transfer(m_Table, "m_Table");
        unsigned size = 0;
        // The 0x10 ends up on the blob's data child, not on the blob node. The size starts at
        // zero, so the null data pointer in the next call has no bytes to cover.
        transfer.TransferTypeless(&size, "m_Blob", 0x10);
        transfer.TransferTypelessData(size, nullptr);
    }

    Vector3f m_LocalPosition = Vector3f(0, 0, 0);
    std::string m_Text;
    std::vector<uint8_t> m_Bytes;
    std::map<int, float> m_Table;
};

class TypeTreeTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        SerializeTestAsset::RegisterClass();
        TypeTreeBehaviour::RegisterClass();
        TypeTreeShapes::RegisterClass();
    }
};

// Walks to the child with std::advance, so the child container need not offer random access. The
// index must be below the number of children, and the returned reference lives no longer than the
// tree.
const TypeTree& Child(const TypeTree& node, size_t index)
{
    auto it = node.m_Children.begin();
    std::advance(it, index);
    return *it;
}
}

TEST_F(TypeTreeTest, BehaviourRootCountsNineBytesAndCarriesTheAlignFlags)
{
    TypeTreeBehaviour* behaviour = NewObject<TypeTreeBehaviour>();
    TypeTree tree;
    GenerateTypeTree(*behaviour, &tree);
    EXPECT_EQ(Shape(tree),
              "TypeTreeBehaviour Base (PPtr<SerializeTestAsset> m_GameObject (int m_FileID, int m_PathID), UInt8 "
              "m_Enabled)");
    // Two four-byte ints in the pointer and one byte for m_Enabled: 8 + 1 = 9. The alignment after
    // the byte adds no padding to the size.
    EXPECT_EQ(tree.m_ByteSize, 9);
    // The root did not ask for alignment. It is marked because the m_Enabled node inside it did.
    EXPECT_NE(tree.m_MetaFlag & kChildAligns, 0u);
    const TypeTree& pointer = Child(tree, 0);
    EXPECT_EQ(pointer.m_ByteSize, 8);
    EXPECT_EQ(Child(pointer, 0).m_MetaFlag, 0x1u);
    const TypeTree& enabled = Child(tree, 1);
    EXPECT_EQ(enabled.m_MetaFlag, 0x101u | kAlignAfterField);
    EXPECT_EQ(enabled.m_ByteSize, 1);
    // The expected offset is measured on the live object, since the size of the base class part
    // ahead of the fields is not fixed by this test.
    EXPECT_EQ(enabled.m_ByteOffset,
              static_cast<int>(reinterpret_cast<char*>(&behaviour->m_Enabled) - reinterpret_cast<char*>(behaviour)));
    EXPECT_EQ(enabled.m_DirectPtr, &behaviour->m_Enabled);
    EXPECT_EQ(tree.m_ByteOffset, 0);
    EXPECT_EQ(tree.m_Father, nullptr);
    EXPECT_EQ(enabled.m_Father, &tree);
}

TEST_F(TypeTreeTest, ContainersHaveTheirNodeShapesAndVariableSize)
{
    TypeTreeShapes* shapes = NewObject<TypeTreeShapes>();
    TypeTree tree;
    GenerateTypeTree(*shapes, &tree);
    EXPECT_EQ(tree.m_Version, 3);
    // The string, vector, map and blob have no fixed size, and one such child is enough to make
    // the parent's size -1. The position below still counts its three floats, 3 * 4 = 12.
    EXPECT_EQ(tree.m_ByteSize, -1);
    const TypeTree& position = Child(tree, 0);
    EXPECT_EQ(Shape(position), "Vector3f m_LocalPosition (float x, float y, float z)");
    EXPECT_EQ(position.m_ByteSize, 12);

    const TypeTree& text = Child(tree, 1);
    EXPECT_EQ(Shape(text), "string m_Text (Array Array (int size, char data))");
    EXPECT_EQ(text.m_ByteSize, -1);
    EXPECT_NE(text.m_MetaFlag & kAlignAfterField, 0u);
    const TypeTree& textArray = Child(text, 0);
    EXPECT_EQ(textArray.m_IsArray, 1);
    EXPECT_EQ(textArray.m_MetaFlag, 0x1u | kAlignAfterField);
    EXPECT_EQ(textArray.m_DirectPtr, nullptr);
    EXPECT_EQ(textArray.m_ByteOffset, -1);

    const TypeTree& bytes = Child(tree, 2);
    EXPECT_EQ(Shape(bytes), "vector m_Bytes (Array Array (int size, UInt8 data))");
    EXPECT_NE(Child(bytes, 0).m_MetaFlag & kAlignAfterField, 0u);

    EXPECT_EQ(Shape(Child(tree, 3)), "map m_Table (Array Array (int size, pair data (int first, float second)))");

    const TypeTree& blob = Child(tree, 4);
    // Unlike the string and the vector, typeless data has no Array node in between: the blob node
    // is the array itself and holds size and data directly.
    EXPECT_EQ(Shape(blob), "TypelessData m_Blob (int size, UInt8 data)");
    EXPECT_EQ(blob.m_IsArray, 1);
    EXPECT_EQ(Child(blob, 1).m_MetaFlag, 0x10u);
    EXPECT_NE(blob.m_MetaFlag & kAlignAfterField, 0u);
}

TEST_F(TypeTreeTest, NodesAreNumberedInTheOrderTheyWereOpened)
{
    TypeTreeShapes* shapes = NewObject<TypeTreeShapes>();
    TypeTree tree;
    GenerateTypeTree(*shapes, &tree);
    std::vector<int> indices;
    // A depth-first walk with a stack of its own, parents before children. It should meet the
    // indices 0, 1, 2 and so on: root 0, m_LocalPosition 1, its x, y and z 2 to 4, then m_Text 5.
    std::vector<const TypeTree*> stack = {&tree};
    while (!stack.empty())
    {
        const TypeTree* node = stack.back();
        stack.pop_back();
        indices.push_back(node->m_Index);
        // Pushed from last to first, so that the first child is popped next. In forward order the
        // walk would visit siblings backwards and the indices would not rise by one.
        for (auto it = node->m_Children.rbegin(); it != node->m_Children.rend(); ++it)
            stack.push_back(&*it);
    }
    for (size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(indices[i], static_cast<int>(i));
}

TEST_F(TypeTreeTest, FieldOutsideTheObjectKeepsOffsetMinusOneButHasItsAddress)
{
    SerializeTestAsset* asset = NewObject<SerializeTestAsset>();
    TypeTree tree;
    GenerateTypeTree(*asset, &tree);
    const TypeTree* name = FindAttributeInTypeTreeNoArrays(tree, "m_Name");
    ASSERT_NE(name, nullptr);
    // The name is transferred from a local copy.
    EXPECT_EQ(name->m_ByteOffset, -1);
    // Compared with null and nothing more: the address is that of the local copy, which is gone
    // once the transfer has returned, so it must not be read through.
    EXPECT_NE(name->m_DirectPtr, nullptr);
    const TypeTree* value = FindAttributeInTypeTreeNoArrays(tree, "m_Value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->m_DirectPtr, &asset->m_Value);
}

TEST_F(TypeTreeTest, DottedPathFindsExactNamesOnly)
{
    TypeTreeShapes* shapes = NewObject<TypeTreeShapes>();
    TypeTree tree;
    GenerateTypeTree(*shapes, &tree);
    const TypeTree* x = FindAttributeInTypeTreeNoArrays(tree, "m_LocalPosition.x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->m_Name, "x");
    EXPECT_EQ(x->m_DirectPtr, &shapes->m_LocalPosition.x);
    EXPECT_EQ(FindAttributeInTypeTreeNoArrays(tree, "m_LocalPosition.q"), nullptr);
    // A leading part of a name is no match, and neither is a right parent with a wrong last part,
    // as in the line above. The next line shows that a path may still step through an Array node
    // when it names it.
    EXPECT_EQ(FindAttributeInTypeTreeNoArrays(tree, "m_LocalPos"), nullptr);
    EXPECT_NE(FindAttributeInTypeTreeNoArrays(tree, "m_Text.Array.data"), nullptr);
}

TEST_F(TypeTreeTest, AssignmentCopiesTheDescriptionButKeepsTheTargetsPlace)
{
    TypeTreeShapes* shapes = NewObject<TypeTreeShapes>();
    TypeTree tree;
    GenerateTypeTree(*shapes, &tree);
    TypeTree target;
    // The target starts with an offset and a child of its own, to tell what assignment keeps from
    // what it replaces. The 77 must survive, while the empty child must be gone or the shape would
    // show a fourth entry.
    target.m_ByteOffset = 77;
    target.m_Children.emplace_back();
    target = Child(tree, 0);
    EXPECT_EQ(Shape(target), "Vector3f m_LocalPosition (float x, float y, float z)");
    EXPECT_EQ(target.m_ByteOffset, 77);
    EXPECT_EQ(target.m_ByteSize, 12);
    // Copied children have to point at their new parent. A father pointer taken over from the
    // source would still lead into the other tree, and would dangle once that tree is destroyed.
    for (const TypeTree& child : target.m_Children)
        EXPECT_EQ(child.m_Father, &target);

    const TypeTree copy(tree);
    EXPECT_EQ(Shape(copy), Shape(tree));
    for (const TypeTree& child : copy.m_Children)
        EXPECT_EQ(child.m_Father, &copy);
}

TEST(ReadStringTest, StopsAtTheZeroOrAtTheEnd)
{
    const uint8_t text[] = {'a', 'b', 0, 'c', 'd'};
    const uint8_t* cursor = text;
    std::string out;
    EXPECT_TRUE(ReadString(out, cursor, text + 5));
    EXPECT_EQ(out, "ab");
    // The zero at index 2 is consumed as well, so the cursor stands at 3, on the 'c', ready for
    // the next string.
    EXPECT_EQ(cursor, text + 3);

    // The 0xFF lies beyond the end handed to ReadString and must not show up in the result. It
    // also gives the cursor room: it finishes one step after the given end, which is still a valid
    // pointer for this array of four.
    const uint8_t unterminated[] = {'x', 'y', 'z', 0xFF};
    cursor = unterminated;
    EXPECT_TRUE(ReadString(out, cursor, unterminated + 3));
    EXPECT_EQ(out, "xyz");
    EXPECT_EQ(cursor, unterminated + 4);
}

TEST(NameConversionTest, RegisteringARenameTwiceKeepsOneEntry)
{
    for (bool copy : {false, true})
    {
        AllowNameConversions registry(copy);
        RegisterAllowNameConversion(registry, "Camera", "is ortho graphic", "orthographic");
        RegisterAllowNameConversion(registry, "Camera", "is ortho graphic", "orthographic");
        RegisterAllowNameConversion(registry, "Camera", "ortho", "orthographic");
        // The name is looked up from a buffer of its own, so a match has to come from comparing
        // characters and not from the address of the literal used above.
        const std::string newName = "orthographic";
        const AllowNameConversions::OldNames* names = registry.Find("Camera", newName.c_str());
        ASSERT_NE(names, nullptr);
        // Three registrations but two old names, since the second call repeats the first.
        EXPECT_EQ(names->size(), 2u);
        EXPECT_EQ(names->count("is ortho graphic"), 1u);
        EXPECT_EQ(registry.Find("Camera", "m_Ambient"), nullptr);
    }
}

TEST(NameConversionTest, GlobalRegistryLivesFromInitializeToCleanup)
{
    InitializeGlobalNameConversion();
    RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
    // Asserted rather than expected, because the next line calls through the pointer.
    ASSERT_NE(GetAllowNameConversions(), nullptr);
    EXPECT_NE(GetAllowNameConversions()->Find("PhysicMaterial", "bounciness"), nullptr);
    CleanupGlobalNameConversion();
    EXPECT_EQ(GetAllowNameConversions(), nullptr);
}
