// Adding script components to game objects: the types a script requires
// are added before it, DisallowMultipleComponent refuses a second script
// of the disallowing kind, scripts that cannot be components are refused,
// and the added component is bound to its script before it wakes.
#include "Runtime/Interfaces/IScriptComponents.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptComponents.h"
#include "Tests/Runtime/Scripting/MonoBehaviourTestSupport.h"
#include "Tests/Runtime/Scripting/ScriptAttributeTestClasses.h"

namespace AttributeTest
{
namespace
{
// Shares the helpers of these tests. The requirement table is static state, built and destroyed
// around each test, so one test's scripts cannot leave entries for the next.
class AddScriptComponentTest : public MonoBehaviourTest::MonoBehaviourFixture
{
protected:
    void SetUp() override
    {
        // The order counts: the base fixture comes up first, then the static storage is created,
        // and InitComponentRequirements runs last, once that storage exists.
        MonoBehaviourFixture::SetUp();
        ComponentRequirements::StaticInitialize();
        InitComponentRequirements();
    }
    void TearDown() override
    {
        // The base fixture goes down while the requirement table still exists; the table is
        // destroyed after it, the reverse of SetUp.
        MonoBehaviourFixture::TearDown();
        ComponentRequirements::StaticDestroy();
    }

    // Run-time script assets, named after their classes.
    void MakeScripts(std::initializer_list<ScriptingClassPtr> classes)
    {
        // The asset's name is what a lookup by text finds, as in AddComponent(go, "Rider", ...) or
        // FindRuntimeScript("Groom"). A class not passed here has no script asset and can be
        // reached only by its class pointer.
        for (ScriptingClassPtr klass : classes)
            CreateMonoScriptFromScriptingType(klass)->SetName(klass->name.c_str());
    }
    // Gives an active object with no components, not even a Transform, so the component lists and
    // counts in the tests hold just what was added.
    Vexel::GameObject& MakeEmpty()
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        // The name is part of the expected refusal texts ("Can't add 'Stallion' to Paddock ...").
        go.SetName("Paddock");
        // Activated before anything is added, so that a component wakes inside the Add call; the
        // binding test reads "Awake OnEnable" straight after it.
        go.Activate();
        return go;
    }
    Vexel::Component* Add(Vexel::GameObject& go, ScriptingClassPtr klass, std::string* error = nullptr)
    {
        // A script is added under MonoBehaviour's class ID, and klass says which script it is. On
        // refusal the result is null and the reason goes to error, which may be null when the
        // caller doesn't want it.
        return Vexel::AddComponent(go, MonoBehaviour::kClassID, klass, error);
    }
    // Script components by their class name, engine components by theirs.
    static std::vector<std::string> Names(const Vexel::GameObject& go)
    {
        std::vector<std::string> names;
        for (int i = 0; i < go.GetComponentCount(); ++i)
        {
            const Vexel::Component& component = go.GetComponentAtIndex(i);
            const MonoBehaviour* behaviour = dynamic_cast<const MonoBehaviour*>(&component);
            // A script component bound to Rider gives "Rider". A Transform fails the cast and
            // gives its engine name, as does a MonoBehaviour with no class. The names stay in
            // component order, so comparing lists also checks the order of adding.
            names.push_back(behaviour != nullptr && behaviour->GetClass() != nullptr ? behaviour->GetClass()->name
                                                                                     : component.GetClassName());
        }
        return names;
    }
};

TEST_F(AddScriptComponentTest, RequiredTypesAreAddedFirstAndTheScriptIsReturned)
{
    // Just the required types need script assets. Rider, Apprentice and Trainer are added by class
    // pointer and work without one.
    MakeScripts({&Saddle::StaticScriptClass(), &Bridle::StaticScriptClass()});
    struct Case
    {
        ScriptingClassPtr klass;
        std::vector<std::string> components;
    };
    // Apprentice and Trainer need the same two types in opposite orders, which shows that the
    // order of the requirements is kept and is not sorted or fixed.
    const Case cases[] = {
        {&Rider::StaticScriptClass(), {"Saddle", "Rider"}},
        {&Apprentice::StaticScriptClass(), {"Bridle", "Saddle", "Apprentice"}},
        {&Trainer::StaticScriptClass(), {"Saddle", "Bridle", "Trainer"}},
        // An engine class of the engine namespace is added as itself.
        {&Navigator::StaticScriptClass(), {"Transform", "Navigator"}},
    };
    for (const Case& c : cases)
    {
        // A fresh object for each case: a Saddle left from the Rider case would already meet
        // Apprentice's requirement and change the list.
        Vexel::GameObject& go = MakeEmpty();
        std::string error;
        Vexel::Component* added = Add(go, c.klass, &error);
        EXPECT_EQ(c.components, Names(go)) << c.klass->name;
        EXPECT_EQ("", error) << c.klass->name;
        ASSERT_NE(nullptr, added) << c.klass->name;
        // The returned component is the requested script, not one of its requirements. For
        // Apprentice the list has three entries, so it must be the one at index 2.
        EXPECT_EQ(&go.GetComponentAtIndex(go.GetComponentCount() - 1), added);
    }
}

TEST_F(AddScriptComponentTest, ARequirementPresentAsItselfOrASubclassIsNotAddedAgain)
{
    MakeScripts({&Saddle::StaticScriptClass(), &Bridle::StaticScriptClass(), &Groom::StaticScriptClass()});
    Vexel::GameObject& go = MakeEmpty();
    ASSERT_NE(nullptr, Add(go, &Saddle::StaticScriptClass()));
    // Rider needs a Saddle and finds the one added above, so the list grows by Rider alone.
    ASSERT_NE(nullptr, Add(go, &Rider::StaticScriptClass()));
    // Apprentice needs Bridle (missing) and Saddle (present).
    ASSERT_NE(nullptr, Add(go, &Apprentice::StaticScriptClass()));
    // Bridle stands after Rider because a missing requirement is appended when it is needed;
    // components already there are not moved.
    EXPECT_EQ((std::vector<std::string>{"Saddle", "Rider", "Bridle", "Apprentice"}), Names(go));
}

TEST_F(AddScriptComponentTest, ScriptsRequiringEachOtherArePlannedOnceEach)
{
    MakeScripts({&Cart::StaticScriptClass(), &Wheel::StaticScriptClass()});
    Vexel::GameObject& go = MakeEmpty();
    // Cart needs Wheel and Wheel needs Cart. Wheel's requirement must count the Cart already
    // planned as met, or the planning would never end or would add a second Cart.
    ASSERT_NE(nullptr, Add(go, &Cart::StaticScriptClass()));
    EXPECT_EQ((std::vector<std::string>{"Wheel", "Cart"}), Names(go));
}

TEST_F(AddScriptComponentTest, ARequiredScriptWithoutARuntimeScriptIsSkipped)
{
    MakeScripts({&Saddle::StaticScriptClass()});
    Vexel::GameObject& go = MakeEmpty();
    // Bridle has no script asset here, so that requirement is dropped. The add itself still
    // succeeds, with Saddle as the one requirement met.
    ASSERT_NE(nullptr, Add(go, &Apprentice::StaticScriptClass()));
    EXPECT_EQ((std::vector<std::string>{"Saddle", "Apprentice"}), Names(go));
}

TEST_F(AddScriptComponentTest, DisallowMultipleComponentRefusesTheSameKindWithItsReasonTexts)
{
    MakeScripts({&Steed::StaticScriptClass(), &Mare::StaticScriptClass(), &Stallion::StaticScriptClass()});
    struct Case
    {
        ScriptingClassPtr existing;
        ScriptingClassPtr added;
        // The text also decides the other expectations: empty means a component is returned and
        // the object holds two, anything else means null and one.
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        // Two subclasses of the disallowing base exclude each other; the text
        // names the base.
        {&Mare::StaticScriptClass(), &Stallion::StaticScriptClass(),
         "Can't add 'Stallion' to Paddock because a 'Mare' is already added to the game object!\n"
         "A GameObject can only contain one 'Steed' component"},
        {&Stallion::StaticScriptClass(), &Mare::StaticScriptClass(),
         "Can't add 'Mare' to Paddock because a 'Stallion' is already added to the game object!\n"
         "A GameObject can only contain one 'Steed' component"},
        // The existing class is the disallowing one: the short text.
        {&Steed::StaticScriptClass(), &Steed::StaticScriptClass(),
         "Can't add 'Steed' to Paddock because a 'Steed' is already added to the game object!"},
        {&Steed::StaticScriptClass(), &Mare::StaticScriptClass(),
         "Can't add 'Mare' to Paddock because a 'Steed' is already added to the game object!"},
        // Other scripts are not affected, either way round.
        {&Saddle::StaticScriptClass(), &Steed::StaticScriptClass(), ""},
        {&Steed::StaticScriptClass(), &Saddle::StaticScriptClass(), ""},
    };
    for (const Case& c : cases)
    {
        Vexel::GameObject& go = MakeEmpty();
        // The first add must succeed by itself; on an object still empty, the second would have
        // nothing to conflict with.
        ASSERT_NE(nullptr, Add(go, c.existing));
        std::string error;
        Vexel::Component* added = Add(go, c.added, &error);
        EXPECT_EQ(c.error, error) << c.existing->name << " + " << c.added->name;
        EXPECT_EQ(*c.error == '\0', added != nullptr) << c.existing->name << " + " << c.added->name;
        // A refused add leaves the existing component in place and adds nothing beside it, so the
        // count stays at 1.
        EXPECT_EQ(*c.error == '\0' ? 2 : 1, go.GetComponentCount()) << c.existing->name << " + " << c.added->name;
    }
}

TEST_F(AddScriptComponentTest, TheDisallowingClassComesBackAsAScriptClass)
{
    // The answer is the class that carries the attribute, found by walking up from the class asked
    // about: Mare gives its base Steed, not Mare. The refusal text names this class.
    EXPECT_EQ(&Steed::StaticScriptClass(), Vexel::GetParentTypeDisallowingMultipleInclusion(&Mare::StaticScriptClass()));
    EXPECT_EQ(nullptr, Vexel::GetParentTypeDisallowingMultipleInclusion(&Saddle::StaticScriptClass()));
    // A null class is accepted and gives null, the same answer as for a class without restriction.
    EXPECT_EQ(nullptr, Vexel::GetParentTypeDisallowingMultipleInclusion(nullptr));
}

TEST_F(AddScriptComponentTest, ScriptsThatCannotBeComponentsAreRefusedByTheirType)
{
    using namespace ScriptManagerTest;
    struct Case
    {
        ScriptingClassPtr klass;
        const char* error;
    };
    const Case cases[] = {
        {&AbstractWalker::StaticScriptClass(), "Can't add script behaviour AbstractWalker. The script class can't be abstract!"},
        {&GenericWalker::StaticScriptClass(),
         "Can't add script behaviour GenericWalker. Generic MonoBehaviours are not supported!"},
        {&Settings::StaticScriptClass(), "Can't add script behaviour Settings. The script needs to derive from MonoBehaviour!"},
    };
    for (const Case& c : cases)
    {
        // The class gets its script asset first, so the refusal comes from the kind of class and
        // not from a missing script.
        MakeScripts({c.klass});
        Vexel::GameObject& go = MakeEmpty();
        std::string error;
        EXPECT_EQ(nullptr, Add(go, c.klass, &error));
        EXPECT_EQ(c.error, error);
        // The check comes before anything is attached: a refused script leaves the object empty.
        EXPECT_EQ(0, go.GetComponentCount());
    }
}

TEST_F(AddScriptComponentTest, ScriptsAreFoundByNameThroughTheirRuntimeScripts)
{
    MakeScripts({&Saddle::StaticScriptClass(), &Rider::StaticScriptClass()});
    Vexel::GameObject& go = MakeEmpty();
    // The name leads to Rider's script asset and from there to its class; the requirement is then
    // handled as in an add by class, so Saddle comes first.
    ASSERT_NE(nullptr, Vexel::AddComponent(go, "Rider", nullptr));
    EXPECT_EQ((std::vector<std::string>{"Saddle", "Rider"}), Names(go));
    std::string error;
    // The class Apprentice exists, but no asset of that name was made in this test. A lookup by
    // name goes through the assets, so the class counts as unknown.
    EXPECT_EQ(nullptr, Vexel::AddComponent(go, "Apprentice", &error));
    EXPECT_EQ("Can't add component because class 'Apprentice' doesn't exist!", error);
}

TEST_F(AddScriptComponentTest, RegisteringTheScriptClassesGivesTheCoreItsScriptSide)
{
    // The core reaches scripts only through the side the script bridge
    // installs: without it a script's name is an unknown class, a script
    // component's name its engine class's, and the core's own components
    // are added as before.
    MakeScripts({&Saddle::StaticScriptClass(), &Rider::StaticScriptClass()});
    // Kept so that it can be put back below; the installed side is global and other tests depend
    // on it.
    IScriptComponents* installed = GetIScriptComponents();
    ASSERT_NE(nullptr, installed);
    Vexel::GameObject& go = MakeEmpty();
    // Added while the script side is installed, because the name check without it needs a script
    // component that already exists.
    Vexel::Component& saddle = *Add(go, &Saddle::StaticScriptClass());
    EXPECT_EQ("Saddle (Script)", Vexel::GetComponentOrScriptName(saddle));

    // From here until the side is restored, results are stored and not asserted. A failing ASSERT
    // returns from the test at once and would leave the pointer null for the tests that follow.
    SetIScriptComponents(nullptr);
    std::string error;
    Vexel::Component* rider = Vexel::AddComponent(go, "Rider", &error);
    const std::string nameWithout = Vexel::GetComponentOrScriptName(saddle);
    Vexel::Component* transform = Vexel::AddComponent(go, "Transform", nullptr);
    SetIScriptComponents(installed);

    EXPECT_EQ(nullptr, rider);
    EXPECT_EQ("Can't add component because class 'Rider' doesn't exist!", error);
    EXPECT_EQ("MonoBehaviour", nameWithout);
    EXPECT_NE(nullptr, transform);
    // The same name that was refused above works again, so the refusal came from the missing side
    // and not from the object or the script.
    EXPECT_NE(nullptr, Vexel::AddComponent(go, "Rider", nullptr));
}

TEST_F(AddScriptComponentTest, TheComponentIsBoundToItsScriptBeforeItWakes)
{
    MakeScripts({&MonoBehaviourTest::Lifecycle::StaticScriptClass()});
    Vexel::GameObject& go = MakeEmpty();
    MonoBehaviour* behaviour =
        dynamic_cast<MonoBehaviour*>(Add(go, &MonoBehaviourTest::Lifecycle::StaticScriptClass()));
    ASSERT_NE(nullptr, behaviour);
    MonoScript* script = MonoScriptManager::FindRuntimeScript(&MonoBehaviourTest::Lifecycle::StaticScriptClass());
    ASSERT_NE(nullptr, script);
    // The component refers to the very asset registered for its class, compared by instance ID,
    // not merely to one of the same name.
    EXPECT_EQ(script->GetInstanceID(), behaviour->GetScript().GetInstanceID());
    // Both callbacks ran inside Add. They are methods of the script's class, so the component had
    // to know its class before it was woken.
    EXPECT_EQ("Awake OnEnable", TakeTrace());

    // Without a run-time script the class itself is bound.
    MonoBehaviour* bare = dynamic_cast<MonoBehaviour*>(Add(go, &Saddle::StaticScriptClass()));
    ASSERT_NE(nullptr, bare);
    EXPECT_EQ(&Saddle::StaticScriptClass(), bare->GetClass());
    // Saddle has no asset in this test. Instance ID 0 is the empty reference: the component has a
    // class but no script.
    EXPECT_EQ(0, bare->GetScript().GetInstanceID());
}

TEST_F(AddScriptComponentTest, ComponentsMatchScriptClassesThroughTheirScriptOrTheirEngineClass)
{
    MakeScripts({&Mare::StaticScriptClass()});
    Vexel::GameObject& go = MakeEmpty();
    // Covers the script side of the match: a Mare matches its own class and each base up to
    // MonoBehaviour, but not its sibling Stallion.
    Vexel::Component& mare = *Add(go, &Mare::StaticScriptClass());
    // Covers the engine side: a Transform has no script, so it is compared through the script
    // class that stands for its engine class, and matches that class and its base.
    Vexel::Component& transform = *Vexel::AddComponent(go, "Transform", nullptr);
    struct Case
    {
        Vexel::Component& component;
        ScriptingClassPtr klass;
        bool expected;
    };
    const Case cases[] = {
        {mare, &Mare::StaticScriptClass(), true},
        {mare, &Steed::StaticScriptClass(), true},
        {mare, &ScriptMonoBehaviour::StaticScriptClass(), true},
        {mare, &Stallion::StaticScriptClass(), false},
        {mare, nullptr, false},
        {transform, &ScriptManagerTest::ScriptTransform::StaticScriptClass(), true},
        {transform, &ScriptManagerTest::ScriptComponent::StaticScriptClass(), true},
        {transform, &Steed::StaticScriptClass(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Vexel::IsComponentSubclassOfMonoClass(c.component, c.klass))
            << c.component.GetClassName() << " / " << (c.klass ? c.klass->name : "null");
}

// A component by script: any engine class by derivation, a script component
// by its class deriving from the script's class, in component order.
TEST_F(AddScriptComponentTest, ComponentWithScriptIsTheFirstWhoseClassDerivesFromTheScripts)
{
    // Steed gets an asset although no Steed is ever added, which gives a valid script with no
    // component to find.
    MakeScripts({&Groom::StaticScriptClass(), &Stablehand::StaticScriptClass(), &Steed::StaticScriptClass()});
    Vexel::GameObject& go = MakeEmpty();
    // The order of these three adds is what the table tests: Transform at index 0, Stablehand at
    // 1, Groom at 2.
    Vexel::Component& transform = *Vexel::AddComponent(go, "Transform", nullptr);
    Vexel::Component& stablehand = *Add(go, &Stablehand::StaticScriptClass());
    Vexel::Component& groom = *Add(go, &Groom::StaticScriptClass());
    // A script object that was never given a class; searching with it must find nothing instead of
    // matching every script component.
    MonoScript* unbound = NewObject<MonoScript>();
    struct Case
    {
        int classID;
        MonoScript* script;
        Vexel::Component* expected;
    };
    // The search stops at the first match. For the Groom script, Stablehand at index 1 derives
    // from Groom and wins over the exact Groom at index 2. For Stablehand, the base class Groom
    // would not match. Under MonoBehaviour's class ID a null script finds nothing, though two
    // script components are present.
    const Case cases[] = {
        {4, nullptr, &transform},  // Transform
        {Vexel::Component::kClassID, nullptr, &transform},
        {MonoBehaviour::kClassID, nullptr, nullptr},
        {MonoBehaviour::kClassID, unbound, nullptr},
        {MonoBehaviour::kClassID, MonoScriptManager::FindRuntimeScript("Groom"), &stablehand},
        {MonoBehaviour::kClassID, MonoScriptManager::FindRuntimeScript("Stablehand"), &stablehand},
        {MonoBehaviour::kClassID, MonoScriptManager::FindRuntimeScript("Steed"), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Vexel::GetComponentWithScript(go, c.classID, c.script))
            << c.classID << " / " << (c.script != nullptr ? c.script->GetName() : "no script");
    // Without the derived one in front, the script's own class is found.
    Vexel::GameObject& other = MakeEmpty();
    Vexel::Component& ownGroom = *Add(other, &Groom::StaticScriptClass());
    EXPECT_EQ(&ownGroom, Vexel::GetComponentWithScript(other, MonoBehaviour::kClassID,
                                                       MonoScriptManager::FindRuntimeScript("Groom")));
    // Confirms that the exact Groom was on the first object all along and was passed over for the
    // derived one in front of it.
    EXPECT_EQ(&groom, &go.GetComponentAtIndex(2));
}
}
}
