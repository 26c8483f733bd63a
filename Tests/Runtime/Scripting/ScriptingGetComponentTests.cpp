// Component lookup for scripts: by engine class (derived classes match,
// Camera and Animation only exactly), by script class or interface, over
// children or parents, and the refill of a caller's list.
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/SystemType.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "Tests/Runtime/Scripting/ScriptBridgeTestSupport.h"

namespace ComponentLookupTests
{
// Engine classes standing for a camera and a renderer, with one derived
// class each.
class Camera : public Vexel::Component
{
    VX_DECLARE_OBJECT(Camera, Vexel::Component, 20, false)
public:
    Camera(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}
};
// Present to be passed over: a search for Camera must not stop at it.
class DerivedCamera : public Camera
{
    VX_DECLARE_OBJECT(DerivedCamera, Camera, 230, false)
public:
    DerivedCamera(MemLabelId label, ObjectCreationMode mode) : Camera(label, mode) {}
};
class Renderer : public Vexel::Component
{
    VX_DECLARE_OBJECT(Renderer, Vexel::Component, 25, false)
public:
    Renderer(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}
};
// The counterpart to DerivedCamera: a search for Renderer does find this one.
class MeshRenderer : public Renderer
{
    VX_DECLARE_OBJECT(MeshRenderer, Renderer, 231, false)
public:
    MeshRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(label, mode) {}
};

// Their script classes.
class ScriptCamera : public VexelEngine::Component
{
    VX_SCRIPT_CLASS(ScriptCamera, VexelEngine::Component)
};
class ScriptRenderer : public VexelEngine::Component
{
    VX_SCRIPT_CLASS(ScriptRenderer, VexelEngine::Component)
};
// The script name is Camera, as for the engine class, while the C++ name differs so that both can
// live in this namespace.
VX_REGISTER_CLASS_NAMED(ScriptCamera, "Camera", "VexelEngine", "VexelEngine.dll") {}
VX_REGISTER_CLASS_NAMED(ScriptRenderer, "Renderer", "VexelEngine", "VexelEngine.dll") {}

// Script classes of script components: an interface, a class implementing
// it, one derived from that, and an unrelated one.
class IClickable : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(IClickable, vx::ScriptObject)
};
class ClickScript : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(ClickScript, vx::ScriptObject)
};
class DoubleClickScript : public ClickScript
{
    VX_SCRIPT_CLASS(DoubleClickScript, ClickScript)
};
class PlainScript : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(PlainScript, vx::ScriptObject)
};
VX_REGISTER_CLASS(IClickable, "", "Assembly-CSharp.dll") { VX_CLASS_FLAGS(vx::kClassInterface | vx::kClassAbstract); }
// The interface is no C++ base of ClickScript. The relation exists in this registration alone, and
// that is what the lookup has to go by.
VX_REGISTER_CLASS(ClickScript, "", "Assembly-CSharp.dll") { VX_IMPLEMENTS(IClickable::StaticScriptClass()); }
// Declares no interface of its own; it counts as IClickable through ClickScript.
VX_REGISTER_CLASS(DoubleClickScript, "", "Assembly-CSharp.dll") {}
VX_REGISTER_CLASS(PlainScript, "", "Assembly-CSharp.dll") {}

// The script-side list of wrappers. Scripting::ComponentList, used further down, is a different
// type that holds engine components.
typedef vx::List<vx::Ref<VexelEngine::Component>> ComponentList;

template <class T>
ScriptingObjectPtr TypeOf()
{
    // Lookups take the type object a script would pass, not the class itself.
    return vx::TypeObjectFor(T::StaticScriptClass());
}

class ScriptingGetComponentTest : public ScriptBridgeTest
{
protected:
    void RegisterTestClasses() override
    {
        // The shared classes come first, then these, with each base ahead of the class derived
        // from it.
        ScriptBridgeTest::RegisterTestClasses();
        Camera::RegisterClass();
        DerivedCamera::RegisterClass();
        Renderer::RegisterClass();
        MeshRenderer::RegisterClass();
    }
    template <class T>
    T& Add(Vexel::GameObject& go)
    {
        // For engine components. Script components are added with AddScript, which also takes
        // their script instance.
        T& component = *NewObject<T>();
        go.AddComponentInternal(&component);
        return component;
    }
    // Tests compare wrappers by address, so asking twice for the same object must give the same
    // wrapper.
    static ScriptingObjectPtr Wrapper(Object& object) { return Scripting::ScriptingWrapperFor(&object); }

    // The wrappers collected into a fresh list.
    std::vector<vx::ScriptObject*> Collect(Vexel::GameObject& go, const ScriptingObjectPtr& type, bool recursive,
                                           bool includeInactive, bool parents)
    {
        vx::Ref<ComponentList> list = vx::New<ComponentList>();
        ScriptingGetComponentsOfType(go, type, TypeOf<VexelEngine::Component>(), recursive, includeInactive, parents,
                                     list);
        std::vector<vx::ScriptObject*> found;
        // Null slots are copied too, since some tests expect them. The list is released on return,
        // so the pointers are for comparing and not for use.
        for (int i = 0; i < list->Count(); ++i)
            found.push_back((*list)[i].Get());
        return found;
    }
};

TEST_F(ScriptingGetComponentTest, TheFirstMatchInComponentOrder)
{
    // The node starts out with its transform, which is therefore first in component order, ahead
    // of what is added below.
    Vexel::GameObject& go = MakeNode("Node");
    MeshRenderer& meshRenderer = Add<MeshRenderer>(go);
    Add<DerivedCamera>(go);
    Camera& camera = Add<Camera>(go);
    MonoBehaviour& plain = AddScript(go, vx::New<PlainScript>());
    MonoBehaviour& click = AddScript(go, vx::New<DoubleClickScript>());
    go.SetSelfActive(false);  // inactive game objects are searched too

    struct Case
    {
        ScriptingObjectPtr type;
        ScriptingObjectPtr expected;
    };
    // The order searched is transform, MeshRenderer, DerivedCamera, Camera, PlainScript,
    // DoubleClickScript. Renderer accepts the derived MeshRenderer, while Camera skips
    // DerivedCamera and takes the exact one behind it. GameObject is no component and gives null.
    // ClickScript and IClickable both reach DoubleClickScript through its base. ScriptObject gives
    // the first script and not the transform, so it is matched against script components alone.
    const Case cases[] = {
        {TypeOf<ScriptRenderer>(), Wrapper(meshRenderer)},
        {TypeOf<ScriptCamera>(), Wrapper(camera)},
        {TypeOf<VexelEngine::Component>(), Wrapper(TransformOf(go))},
        {TypeOf<VexelEngine::GameObject>(), nullptr},
        {TypeOf<PlainScript>(), Wrapper(plain)},
        {TypeOf<ClickScript>(), Wrapper(click)},
        {TypeOf<IClickable>(), Wrapper(click)},
        {TypeOf<vx::ScriptObject>(), Wrapper(plain)},
    };
    // Taken by reference because the index printed on failure is computed from the element's
    // address in the array.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected.Get(), ScriptingGetComponentOfType(go, c.type, true).Get()) << (&c - cases);
}

TEST_F(ScriptingGetComponentTest, ANullTypeRaises)
{
    Vexel::GameObject& go = MakeNode("Node");
    try
    {
        ScriptingGetComponentOfType(go, nullptr, true);
        // Without this the test would pass when nothing is raised at all.
        FAIL() << "no exception";
    }
    catch (const vx::ArgumentException& raised)
    {
        EXPECT_EQ("Type cannot be null.", raised.GetMessage().ToUTF8());
    }
}

TEST_F(ScriptingGetComponentTest, AScriptComponentWithoutInstanceMatchesByItsClassAndGivesNull)
{
    Vexel::GameObject& go = MakeNode("Node");
    // A script that never loaded has no class: it matches nothing.
    AddScript(go, nullptr);
    // One whose instance could not be made keeps its class: it matches
    // before the live component of the same class behind it.
    AddScript(go, nullptr, &ClickScript::StaticScriptClass());
    MonoBehaviour& live = AddScript(go, vx::New<ClickScript>());
    MonoBehaviour& plain = AddScript(go, vx::New<PlainScript>());

    // The single form stops at the first match and gives its null.
    EXPECT_TRUE(ScriptingGetComponentOfType(go, TypeOf<ClickScript>(), true).IsNull());
    // The class that was kept is enough to match by interface as well, so this too gives the null
    // of the component without instance.
    EXPECT_TRUE(ScriptingGetComponentOfType(go, TypeOf<IClickable>(), true).IsNull());
    // Neither of the two scripts without instance is a PlainScript, so the search goes on to the
    // last component.
    EXPECT_EQ(Wrapper(plain).Get(), ScriptingGetComponentOfType(go, TypeOf<PlainScript>(), true).Get());
    // The list forms keep a null slot in its place.
    EXPECT_EQ((std::vector<vx::ScriptObject*>{nullptr, Wrapper(live).Get()}),
              Collect(go, TypeOf<ClickScript>(), false, true, false));
    Scripting::ComponentList components(kMemTempAlloc);
    ScriptingGetComponentsOfType(go, TypeOf<IClickable>(), true, false, true, false, components);
    // This form lists components and not wrappers, so the one without instance is an ordinary
    // entry at 0 and the live one follows at 1. The size is asserted because the next line
    // indexes.
    ASSERT_EQ(2u, components.size());
    EXPECT_EQ(&live, components[1]);
}

TEST_F(ScriptingGetComponentTest, ListsByEngineClassAndByInterface)
{
    Vexel::GameObject& go = MakeNode("Node");
    Camera& camera = Add<Camera>(go);
    MonoBehaviour& click = AddScript(go, vx::New<ClickScript>());
    AddScript(go, vx::New<PlainScript>());
    MonoBehaviour& doubleClick = AddScript(go, vx::New<DoubleClickScript>());

    // PlainScript lies between the two matches and is left out; the order of the components is
    // kept.
    EXPECT_EQ((std::vector<vx::ScriptObject*>{Wrapper(click).Get(), Wrapper(doubleClick).Get()}),
              Collect(go, TypeOf<IClickable>(), false, true, false));
    // Every engine class derives from Component.
    std::vector<vx::ScriptObject*> all = Collect(go, TypeOf<VexelEngine::Component>(), false, true, false);
    // The transform, the camera and three scripts.
    ASSERT_EQ(5u, all.size());
    EXPECT_EQ(Wrapper(TransformOf(go)).Get(), all[0]);
    EXPECT_EQ(Wrapper(camera).Get(), all[1]);
}

TEST_F(ScriptingGetComponentTest, ChildrenAndParentsWithAndWithoutInactive)
{
    Vexel::GameObject& root = MakeNode("Root");
    Vexel::GameObject& hidden = MakeNode("Hidden", &root, false);
    // Active in itself, but below an inactive parent.
    Vexel::GameObject& hiddenChild = MakeNode("HiddenChild", &hidden);
    Vexel::GameObject& shown = MakeNode("Shown", &root);
    ScriptingObjectPtr transformType = vx::TypeObjectFor(*Scripting::ClassIDToScriptingClass(Transform::kClassID));
    auto transforms = [](std::initializer_list<Vexel::GameObject*> gameObjects) {
        std::vector<vx::ScriptObject*> wrappers;
        for (Vexel::GameObject* go : gameObjects)
            wrappers.push_back(Wrapper(TransformOf(*go)).Get());
        return wrappers;
    };

    // HiddenChild is missing although it was not itself made inactive: being below Hidden is
    // enough to be skipped.
    EXPECT_EQ(transforms({&root, &shown}), Collect(root, transformType, true, false, false));
    // Depth first: the children of Hidden come before its sibling Shown.
    EXPECT_EQ(transforms({&root, &hidden, &hiddenChild, &shown}), Collect(root, transformType, true, true, false));
    EXPECT_EQ(transforms({&root}), Collect(root, transformType, false, true, false));
    // The starting object gets no exception. HiddenChild and Hidden both count as inactive, so
    // only Root is left.
    EXPECT_EQ(transforms({&root}), Collect(hiddenChild, transformType, true, false, true));
    // Upwards, the list begins with the object itself and ends at the root.
    EXPECT_EQ(transforms({&hiddenChild, &hidden, &root}), Collect(hiddenChild, transformType, true, true, true));
}

TEST_F(ScriptingGetComponentTest, ALongEnoughListKeepsItsArrayAndClearsTheRest)
{
    Vexel::GameObject& go = MakeNode("Node");
    Add<Camera>(go);
    Add<MeshRenderer>(go);
    vx::Ref<ComponentList> list = vx::New<ComponentList>();
    for (int i = 0; i < 8; ++i)
        list->Add(vx::New<VexelEngine::Component>());
    // The list must be full and longer than the three results, or there would be neither an array
    // to keep nor old items to clear.
    ASSERT_EQ(8, list->Capacity());
    vx::ArrayObject* items = list->Items().Get();
    const int version = list->Version();

    ScriptingGetComponentsOfType(go, TypeOf<VexelEngine::Component>(), TypeOf<VexelEngine::Component>(), false, true,
                                 false, list);
    EXPECT_EQ(items, list->Items().Get());
    EXPECT_EQ(3, list->Count());
    // A whole refill counts as one change, however many items it writes.
    EXPECT_EQ(version + 1, list->Version());
    // Read from the array itself, since slots 3 to 7 lie past the count. They must be null, or the
    // list would go on holding the old components.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(i < 3, bool((*list->Items())[i])) << i;
}

TEST_F(ScriptingGetComponentTest, AShortListGetsAnArrayOfExactlyTheResults)
{
    Vexel::GameObject& go = MakeNode("Node");
    Add<Camera>(go);
    vx::Ref<ComponentList> list = vx::New<ComponentList>();
    ScriptingGetComponentsOfType(go, TypeOf<VexelEngine::Component>(), TypeOf<VexelEngine::Component>(), false, true,
                                 false, list);
    // The transform and the camera make two, and the new array has no spare room.
    ASSERT_EQ(2, list->Capacity());
    EXPECT_EQ(2, list->Count());
    EXPECT_EQ(Wrapper(TransformOf(go)).Get(), (*list)[0].Get());

    // Filling a list needs one to fill: null raises instead of making a new list.
    try
    {
        ScriptingGetComponentsOfType(go, TypeOf<VexelEngine::Component>(), TypeOf<VexelEngine::Component>(), false,
                                     true, false, nullptr);
        FAIL() << "no exception";
    }
    catch (const vx::ArgumentException& raised)
    {
        EXPECT_EQ("The results list cannot be null", raised.GetMessage().ToUTF8());
    }
}

TEST_F(ScriptingGetComponentTest, ANewListFindingNothingStaysEmpty)
{
    // A list that never held an item has no array; with no results it
    // needs none, whatever its element class.
    Vexel::GameObject& go = MakeNode("Node");
    vx::Ref<ComponentList> list = vx::New<ComponentList>();
    // Makes sure that the list really starts without an array, which is the case being tested.
    ASSERT_TRUE(list->Items().IsNull());
    ScriptingGetComponentsOfType(go, TypeOf<ScriptCamera>(), TypeOf<VexelEngine::Component>(), false, true, false,
                                 list);
    EXPECT_EQ(0, list->Count());
    // Found later, the results get their array.
    Add<Camera>(go);
    // The same list again, so the refill has to cope with a list that still has no array.
    ScriptingGetComponentsOfType(go, TypeOf<ScriptCamera>(), TypeOf<VexelEngine::Component>(), false, true, false,
                                 list);
    EXPECT_EQ(1, list->Count());
}

TEST_F(ScriptingGetComponentTest, TheArrayFormReportsItsElementClass)
{
    Vexel::GameObject& go = MakeNode("Node");
    Add<Camera>(go);
    Scripting::ComponentList asSearched(kMemTempAlloc);
    // With true as the third argument the result names the class searched for, which a caller can
    // use as the element class of its array.
    EXPECT_EQ(&ScriptCamera::StaticScriptClass(),
              ScriptingGetComponentsOfType(go, TypeOf<ScriptCamera>(), true, false, true, false, asSearched));
    EXPECT_EQ(1u, asSearched.size());
    Scripting::ComponentList asComponents(kMemTempAlloc);
    // The same search with false: the camera is still found by its own type, but the class
    // reported is the general Component.
    EXPECT_EQ(&VexelEngine::Component::StaticScriptClass(),
              ScriptingGetComponentsOfType(go, TypeOf<ScriptCamera>(), false, false, true, false, asComponents));
    // The first addition reserves room for ten.
    EXPECT_EQ(10u, asComponents.capacity());
}
}  // namespace ComponentLookupTests
