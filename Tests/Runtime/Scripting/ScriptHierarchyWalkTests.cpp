// Walks over a game object's children from script-facing calls (Destroy's
// immediate switch-off, GetComponentsInChildren) on damaged hierarchies: a
// child slot that resolves to nothing, and a child destroyed by a script
// while the walk runs.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/SystemType.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "Runtime/Scripting/ScriptingObjectUtility.h"
#include "Tests/Runtime/Scripting/MonoBehaviourTestSupport.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Scripting_ScriptHierarchyWalkTests
{
using namespace MonoBehaviourTest;

namespace
{
// The game object whose script, once disabled, destroys a game object at
// once (null: none).
Vexel::GameObject* gDestroyOnDisable = nullptr;

class DestroysOnDisable : public Lifecycle
{
    VX_SCRIPT_CLASS(DestroysOnDisable, Lifecycle)
    void OnDisable()
    {
        Note("OnDisable!");
        if (Vexel::GameObject* target = gDestroyOnDisable)
        {
            gDestroyOnDisable = nullptr;
            DestroyObjectHighLevel(target);
        }
    }
};
VX_REGISTER_CLASS(DestroysOnDisable, "Tests", "ScriptingTests.dll") { VX_METHOD(OnDisable); }

class HierarchyWalkTest : public MonoBehaviourFixture
{
protected:
    void TearDown() override
    {
        gDestroyOnDisable = nullptr;
        MonoBehaviourFixture::TearDown();
    }

    // A game object with a transform under parent, and a script of klass
    // when given.
    Vexel::GameObject& Node(Vexel::GameObject* parent, ScriptingClassPtr klass = nullptr)
    {
        Vexel::GameObject* go;
        if (klass != nullptr)
            go = &AddScript(klass, false).GetGameObject();
        else
            go = NewObject<Vexel::GameObject>();
        Transform& transform = *NewObject<Transform>();
        transform.Reset();
        go->AddComponentInternal(&transform);
        if (parent != nullptr)
            transform.SetParent(TransformOf(*parent), Transform::kWorldPositionStays);
        go->Activate();
        return *go;
    }
    static Transform* TransformOf(Vexel::GameObject& go)
    {
        return static_cast<Transform*>(go.QueryComponentTransform());
    }
    static MonoBehaviour& ScriptOf(Vexel::GameObject& go) { return *go.QueryComponent<MonoBehaviour>(); }

    // Root with three children, the middle slot then made to name an
    // object that is gone, as damaged stored data would.
    Vexel::GameObject& RootWithAnEmptySlot(std::vector<Vexel::GameObject*>& kept)
    {
        Vexel::GameObject& root = Node(nullptr);
        kept.push_back(&Node(&root, &Lifecycle::StaticScriptClass()));
        Vexel::GameObject& gone = Node(&root);
        kept.push_back(&Node(&root, &Lifecycle::StaticScriptClass()));
        MemoryBinaryWrite writer;
        TransformOf(root)->Transfer(writer);
        DestroyObjectHighLevel(&gone);
        MemoryBinaryRead reader(writer.buffer);
        TransformOf(root)->Transfer(reader);
        EXPECT_EQ(3, TransformOf(root)->GetChildrenCount());
        EXPECT_EQ(nullptr, TransformOf(root)->GetChild(1));
        TakeTrace();
        return root;
    }
};

TEST_F(HierarchyWalkTest, DestroySkipsAnEmptyChildSlot)
{
    std::vector<Vexel::GameObject*> children;
    Vexel::GameObject& root = RootWithAnEmptySlot(children);
    Scripting::DestroyObjectFromScripting(PPtr<Object>(&root), 0.0f);
    for (Vexel::GameObject* child : children)
        EXPECT_FALSE(ScriptOf(*child).GetEnabled());
    EXPECT_EQ("OnDisable OnDisable", TakeTrace());
}

TEST_F(HierarchyWalkTest, GetComponentsInChildrenSkipsAnEmptyChildSlot)
{
    std::vector<Vexel::GameObject*> children;
    Vexel::GameObject& root = RootWithAnEmptySlot(children);
    vx::Ref<vx::List<vx::Ref<VexelEngine::Component>>> list = vx::New<vx::List<vx::Ref<VexelEngine::Component>>>();
    const ScriptingObjectPtr transformType =
        vx::TypeObjectFor(*Scripting::ClassIDToScriptingClass(Transform::kClassID));
    ScriptingGetComponentsOfType(root, transformType, transformType, true, true, false, list);
    ASSERT_EQ(3, list->Count());
    EXPECT_EQ(Scripting::ScriptingWrapperFor(TransformOf(*children[1])).Get(), (*list)[2].Get());
}

TEST_F(HierarchyWalkTest, AChildDestroyedByAScriptDuringDestroyEndsNoWalk)
{
    // A child's script destroys a game object of the hierarchy when it is
    // disabled: the walk neither reads a destroyed object nor skips a child
    // that is still there.
    struct Case
    {
        const char* name;
        int destroyer;  // child whose script destroys
        int target;     // child it destroys
        const char* trace;
    };
    const Case cases[] = {
        {"itself", 0, 0, "OnDisable! OnDestroy OnDisable OnDisable"},
        {"a later sibling", 1, 2, "OnDisable OnDisable! OnDisable OnDestroy"},
        {"an earlier sibling", 2, 0, "OnDisable OnDisable OnDisable! OnDestroy"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vexel::GameObject& root = Node(nullptr);
        std::vector<Vexel::GameObject*> children;
        std::vector<int> ids;
        for (int i = 0; i < 3; ++i)
        {
            children.push_back(&Node(&root, i == c.destroyer ? &DestroysOnDisable::StaticScriptClass()
                                                             : &Lifecycle::StaticScriptClass()));
            ids.push_back(children.back()->GetInstanceID());
        }
        gDestroyOnDisable = children[c.target];
        TakeTrace();
        Scripting::DestroyObjectFromScripting(PPtr<Object>(&root), 0.0f);
        EXPECT_EQ(c.trace, TakeTrace());
        for (int i = 0; i < 3; ++i)
        {
            Object* alive = Object::IDToPointerNoThreadCheck(ids[i]);
            EXPECT_EQ(i != c.target, alive != nullptr) << i;
            if (alive != nullptr)
            {
                EXPECT_FALSE(ScriptOf(*children[i]).GetEnabled()) << i;
            }
        }
    }
}
} // namespace
}  // namespace file_Runtime_Scripting_ScriptHierarchyWalkTests
