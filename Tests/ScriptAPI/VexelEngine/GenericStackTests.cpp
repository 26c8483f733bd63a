// The engine's stack: a core library stack in the engine assembly, used the
// way the GUI keeps its open layout groups.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/HeapWalk.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/GenericStack.h"

using VexelEngine::GenericStack;

namespace GenericStackTest
{
class Group : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Group, vx::ScriptObject)
};
VX_REGISTER_CLASS(Group, "GenericStackTest", "GenericStackTests.dll") {}
}

using GenericStackTest::Group;

TEST(GenericStack, IsTheCoreStackInTheEngineAssembly)
{
    const vx::ScriptImage* engine = vx::ClassRegistry::FindImage(vx::kEngineAssemblyName);
    ASSERT_NE(nullptr, engine);
    const vx::ScriptClass* klass = vx::ClassRegistry::FindClass(*engine, "VexelEngine", "GenericStack");
    ASSERT_EQ(&GenericStack::StaticScriptClass(), klass);
    EXPECT_EQ(&vx::Stack::StaticScriptClass(), klass->parent);
    EXPECT_EQ("System.Collections.Stack", klass->parent->FullName());
    EXPECT_EQ(vx::kCoreLibraryName, klass->parent->AssemblyName());

    // The stack's members are the base's, found through the class.
    for (const char* name : {"Push", "Pop", "Peek", "Clear", "get_Count"})
    {
        const vx::MethodInfo* method = klass->FindMethod(name, -1, vx::kMethodInstanceOnly);
        ASSERT_NE(nullptr, method) << name;
        EXPECT_EQ(&vx::Stack::StaticScriptClass(), method->owner) << name;
    }

    // What the runtime makes is a ready, empty stack: the base constructor ran.
    ASSERT_NE(nullptr, klass->factory);
    vx::Ref<GenericStack> made = vx::RefCast<GenericStack>(klass->factory());
    ASSERT_TRUE(made);
    EXPECT_EQ(0, made->Count());
    EXPECT_EQ(vx::Stack::kDefaultCapacity, made->Capacity());
}

TEST(GenericStack, KeepsNestedGroupsInnermostOnTop)
{
    GenericStack groups;
    vx::Ref<Group> root = vx::New<Group>();
    groups.Push(root);
    std::vector<vx::Ref<Group>> nested;
    for (int i = 0; i < 2 * vx::Stack::kDefaultCapacity; ++i)
    {
        nested.push_back(vx::New<Group>());
        groups.Push(nested.back());
        ASSERT_EQ(nested.back().Get(), groups.Peek().Get());
    }
    EXPECT_EQ(int(nested.size()) + 1, groups.Count());

    // Closing each group leaves its parent on top.
    for (size_t i = nested.size(); i-- > 0;)
    {
        EXPECT_EQ(nested[i].Get(), groups.Pop().Get());
        EXPECT_EQ(i == 0 ? root.Get() : nested[i - 1].Get(), groups.Peek().Get());
    }

    // One end too many: the pop empties the stack and the peek fails.
    EXPECT_EQ(root.Get(), groups.Pop().Get());
    EXPECT_EQ(0, groups.Count());
    try
    {
        groups.Peek();
        ADD_FAILURE() << "peeking an empty stack did not throw";
    }
    catch (const vx::InvalidOperationException& error)
    {
        EXPECT_EQ("Stack empty.", error.GetMessage().ToUTF8());
    }
    EXPECT_THROW(groups.Pop(), vx::InvalidOperationException);
    EXPECT_EQ(0, groups.Count());

    // A new pass clears the stack and seeds it again.
    groups.Push(vx::New<Group>());
    groups.Push(vx::New<Group>());
    groups.Clear();
    EXPECT_EQ(0, groups.Count());
    groups.Push(root);
    EXPECT_EQ(root.Get(), groups.Peek().Get());
}

TEST(GenericStack, AHeapWalkReachesAnObjectHeldOnlyByTheStack)
{
    vx::Ref<GenericStack> stack = vx::New<GenericStack>();
    stack->Push(vx::New<Group>());
    Group* held = static_cast<Group*>(stack->Peek().Get());
    ASSERT_EQ(1, held->GetRefCount()) << "the stack's reference should be the only one";

    std::vector<vx::ScriptObject*> reached;
    vx::HeapWalk walk(
        &Group::StaticScriptClass(), 4,
        [](vx::ScriptObject* const* objects, int count, void* out) {
            std::vector<vx::ScriptObject*>& list = *static_cast<std::vector<vx::ScriptObject*>*>(out);
            list.insert(list.end(), objects, objects + count);
        },
        &reached);
    walk.FromRoot(stack.Get());
    EXPECT_EQ(std::vector<vx::ScriptObject*>{held}, reached);
}
