// The controls' stored fields: every stored value of a control written to
// bytes comes back in a fresh component read from them, the stored form
// keeps the fields in their order, and each field carries the names older
// scene data used for it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/Sprite.h"
#include "Tests/Support/StoredObjectStreams.h"
#include "Tests/UI/UIEventTestSupport.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/CanvasScaler.h"
#include "UI/Controls/CanvasUpdateRegistry.h"
#include "UI/Controls/Graphic.h"
#include "UI/Controls/GraphicRaycaster.h"
#include "UI/Controls/Image.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Selectable.h"
#include "UI/Controls/Toggle.h"
#include "UI/Controls/VertexEffects.h"
#include "UI/EventSystems/EventSystem.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;

namespace
{

// Fixture for the round trips below. A writer made by AddWithScript is turned to bytes by
// WriteStoredObject and read by ReadStoredObject into a component made by Blank, then the two
// script instances are compared. StoredFieldNames looks at the stored form itself, through the
// type tree, without any bytes.
class UIStoredFieldsTest : public UIEventTest
{
protected:
    void RegisterTestClasses() override
    {
        UIEventTest::RegisterTestClasses();
        // The native sprite class has to be registered here, on top of what the base fixture
        // registers, because NewSprite creates native sprites for the sprite state's references.
        RegisterInitializeClassCallback(::Sprite::kClassID, &::Sprite::RegisterClass, nullptr, nullptr, nullptr);
    }
    void SetUp() override
    {
        UIEventTest::SetUp();
        // Nested values are stored only for classes of a loaded assembly:
        // the UI library's must be one of them, as in the player.
        GetMonoManager().m_AssemblyNames.push_back(ES::kUIAssembly);
        // LoadAssemblies takes no argument, so it learns of the UI library from the name list. The
        // name must therefore be pushed first, and the list belongs to a manager that the base
        // SetUp has to have made ready.
        GetMonoManager().LoadAssemblies();
    }
    void TearDown() override
    {
        // Pending canvas updates are run while the test's objects still exist. The registry and
        // the list of selectables are reached through their classes, not through the fixture, so
        // what one test leaves in them would otherwise meet the next. The base TearDown comes last
        // for that reason.
        UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate();
        UIC::Selectable::allSelectables().clear();
        UIEventTest::TearDown();
    }

    // Makes the native sprite first and then asks for its script wrapper. A stored reference leads
    // back to the native object, and that gives the same wrapper again, so tests can compare
    // references by pointer.
    vx::Ref<VE::Sprite> NewSprite()
    {
        return vx::RefCast<VE::Sprite>(Scripting::ScriptingWrapperFor(NewObject<::Sprite>()));
    }

    // A component running klass through a script asset, on an active game
    // object; the asset lets a read bind the class it names.
    MonoBehaviour& AddWithScript(ScriptingClassPtr klass, const char* name)
    {
        // The script asset is an object of its own, created for each component, so calling this
        // twice for one class gives two assets that name the same class.
        MonoScript& script = *NewObject<MonoScript>();
        script.Init(klass);
        script.Rebuild(klass);
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName(name);
        MonoBehaviour& behaviour = *NewObject<MonoBehaviour>();
        go.AddComponentInternal(&behaviour);
        // The script is set once the behaviour sits on its game object and before the object is
        // activated, so activation already finds the script in place. Callers that go on to use
        // the instance check GetInstance() first.
        behaviour.SetScript(PPtr<MonoScript>(&script));
        go.Activate();
        return behaviour;
    }
    // A component with no script on an active game object, to read into.
    MonoBehaviour& Blank()
    {
        Vexel::GameObject& go = *NewObject<Vexel::GameObject>();
        go.SetName("Reader");
        // No SetScript follows. Whatever instance the component has after a read was made from the
        // script reference in the bytes, which is why the tests check GetInstance() and the class
        // on the reading side.
        MonoBehaviour& behaviour = *NewObject<MonoBehaviour>();
        go.AddComponentInternal(&behaviour);
        go.Activate();
        return behaviour;
    }

    // The names of the class's own stored fields, in stored order: the
    // top-level nodes of its type tree after the component's and the
    // behaviour's own.
    std::vector<std::string> StoredFieldNames(ScriptingClassPtr klass)
    {
        // Each call leaves one more live component named "Described" in the scene, since the tree
        // is generated from a component and not from the class alone. A test that already has a
        // component of the class gets a second one here.
        MonoBehaviour& behaviour = AddWithScript(klass, "Described");
        TypeTree tree;
        GenerateTypeTree(behaviour, &tree);
        std::vector<std::string> names;
        // Looks at top-level nodes alone, so the children of a nested value such as m_Colors do
        // not appear. The engine's own nodes are dropped by name: if the component or behaviour
        // gains a stored field, it has to be added to this condition or it shows up in front of
        // every expected list.
        for (const TypeTree& child : tree.m_Children)
            if (child.m_Name != "m_GameObject" && child.m_Name != "m_Enabled" && child.m_Name != "m_EditorHideFlags" &&
                child.m_Name != "m_Script" && child.m_Name != "m_Name" && child.m_Name != "m_EditorClassIdentifier")
                names.push_back(child.m_Name);
        return names;
    }

    template <class T>
    static vx::Ref<T> Script(MonoBehaviour& behaviour)
    {
        // The caller picks T, and it may be a base of the real class: a Button is read as a
        // Selectable and an Outline as a Shadow. That lets one pair of set and compare helpers
        // serve both classes.
        return vx::RefCast<T>(behaviour.GetInstance());
    }
};

// Channels are compared exactly, without a tolerance, because storing a float and reading it back
// does no arithmetic on it. The checks are not fatal, so one run reports each channel that
// differs, with the name of the colour.
void ExpectSameColor(const VE::Color& expected, const VE::Color& actual, const char* what)
{
    EXPECT_EQ(expected.r, actual.r) << what;
    EXPECT_EQ(expected.g, actual.g) << what;
    EXPECT_EQ(expected.b, actual.b) << what;
    EXPECT_EQ(expected.a, actual.a) << what;
}

// Each stored field of Selectable (and so of every control) holding a value
// its constructor does not give.
void SetSelectableFields(UIC::Selectable& selectable, const vx::Ref<UIC::Selectable>& neighbour,
                         const vx::Ref<VE::Component>& target, const std::vector<vx::Ref<VE::Sprite>>& sprites)
{
    // Up and right get the neighbour while down and left stay null. In the stored order up, down,
    // left, right that is set, null, null, set, so references read one place off do not match.
    UIC::Navigation navigation;
    navigation.m_Mode = UIC::NavigationMode::Explicit;
    navigation.m_SelectOnUp = neighbour;
    navigation.m_SelectOnRight = neighbour;
    selectable.set_navigation(navigation);
    selectable.set_transition(UIC::Transition::SpriteSwap);
    // The sixteen channel values all differ from one another, so a channel or a whole colour read
    // from the wrong place cannot pass for the right one.
    UIC::ColorBlock colors;
    colors.m_NormalColor = VE::Color(0.1f, 0.2f, 0.3f, 0.4f);
    colors.m_HighlightedColor = VE::Color(0.5f, 0.6f, 0.7f, 0.8f);
    colors.m_PressedColor = VE::Color(0.9f, 0.25f, 0.35f, 0.45f);
    colors.m_DisabledColor = VE::Color(0.55f, 0.65f, 0.75f, 0.85f);
    colors.m_ColorMultiplier = 2.5f;
    colors.m_FadeDuration = 0.75f;
    selectable.set_colors(colors);
    // Expects at least three sprites, as the indexing is unchecked. They should be different
    // objects, or a swap between the three states would go unseen.
    UIC::SpriteState spriteState;
    spriteState.m_HighlightedSprite = sprites[0];
    spriteState.m_PressedSprite = sprites[1];
    spriteState.m_DisabledSprite = sprites[2];
    selectable.set_spriteState(spriteState);
    // The triggers are a class held by reference, unlike the navigation, colours and sprite state,
    // which are filled as local values. The four strings are repeated as literals in
    // ExpectSameSelectableFields, so the two places have to change together.
    vx::Ref<UIC::AnimationTriggers> triggers = vx::New<UIC::AnimationTriggers>();
    triggers->set_normalTrigger(vx::String("Rest"));
    triggers->set_highlightedTrigger(vx::String("Glow"));
    triggers->set_pressedTrigger(vx::String("Push"));
    triggers->set_disabledTrigger(vx::String("Grey"));
    selectable.set_animationTriggers(triggers);
    // A fresh Selectable is interactable, as the defaults test shows, so false is the value that
    // proves the field was read.
    selectable.set_interactable(false);
    selectable.set_targetGraphic(target);
}

// Expects written to have gone through SetSelectableFields. Most values are compared between the
// two instances, but the null directions and the trigger names are fixed expectations that hold
// for that helper's values alone.
void ExpectSameSelectableFields(const UIC::Selectable& written, const UIC::Selectable& read)
{
    const UIC::Navigation navigation = read.get_navigation();
    EXPECT_EQ(written.get_navigation().m_Mode, navigation.m_Mode);
    // References are compared by pointer: the read has to lead back to the very object the writer
    // named, not to a copy of it.
    EXPECT_EQ(written.get_navigation().m_SelectOnUp.Get(), navigation.m_SelectOnUp.Get());
    EXPECT_EQ(nullptr, navigation.m_SelectOnDown.Get());
    EXPECT_EQ(nullptr, navigation.m_SelectOnLeft.Get());
    EXPECT_EQ(written.get_navigation().m_SelectOnRight.Get(), navigation.m_SelectOnRight.Get());
    EXPECT_EQ(written.get_transition(), read.get_transition());
    const UIC::ColorBlock colors = read.get_colors();
    ExpectSameColor(written.get_colors().m_NormalColor, colors.m_NormalColor, "normal colour");
    ExpectSameColor(written.get_colors().m_HighlightedColor, colors.m_HighlightedColor, "highlighted colour");
    ExpectSameColor(written.get_colors().m_PressedColor, colors.m_PressedColor, "pressed colour");
    ExpectSameColor(written.get_colors().m_DisabledColor, colors.m_DisabledColor, "disabled colour");
    EXPECT_EQ(written.get_colors().m_ColorMultiplier, colors.m_ColorMultiplier);
    EXPECT_EQ(written.get_colors().m_FadeDuration, colors.m_FadeDuration);
    const UIC::SpriteState sprites = read.get_spriteState();
    EXPECT_EQ(written.get_spriteState().m_HighlightedSprite.Get(), sprites.m_HighlightedSprite.Get());
    EXPECT_EQ(written.get_spriteState().m_PressedSprite.Get(), sprites.m_PressedSprite.Get());
    EXPECT_EQ(written.get_spriteState().m_DisabledSprite.Get(), sprites.m_DisabledSprite.Get());
    const vx::Ref<UIC::AnimationTriggers> triggers = read.get_animationTriggers();
    // A fatal check leaves just this helper, not the calling test. With no triggers the name,
    // interactable and target checks below are skipped, and the caller's loop goes on to its next
    // case.
    ASSERT_TRUE(triggers);
    // Its own instance: a class value is not shared with the written one.
    EXPECT_NE(written.get_animationTriggers().Get(), triggers.Get());
    EXPECT_EQ("Rest", triggers->get_normalTrigger().ToUTF8());
    EXPECT_EQ("Glow", triggers->get_highlightedTrigger().ToUTF8());
    EXPECT_EQ("Push", triggers->get_pressedTrigger().ToUTF8());
    EXPECT_EQ("Grey", triggers->get_disabledTrigger().ToUTF8());
    EXPECT_EQ(written.get_interactable(), read.get_interactable());
    EXPECT_EQ(written.get_targetGraphic().Get(), read.get_targetGraphic().Get());
}

void SetShadowFields(UIC::Shadow& shadow)
{
    // None of the three values is the constructor's. The distances 3.5 and 7.25 lie well inside
    // the 600 to which the setter holds each axis, so the stored numbers are the ones given here.
    shadow.set_effectColor(VE::Color(0.2f, 0.4f, 0.6f, 0.8f));
    shadow.set_effectDistance(VE::Vector2(3.5f, 7.25f));
    shadow.set_useGraphicAlpha(false);
}

void ExpectSameShadowFields(const UIC::Shadow& written, const UIC::Shadow& read)
{
    ExpectSameColor(written.get_effectColor(), read.get_effectColor(), "effect colour");
    EXPECT_EQ(written.get_effectDistance().x, read.get_effectDistance().x);
    EXPECT_EQ(written.get_effectDistance().y, read.get_effectDistance().y);
    EXPECT_EQ(written.get_useGraphicAlpha(), read.get_useGraphicAlpha());
}
}  // namespace

// Runs the same steps for each class: fill a writer, store it, read the bytes into a blank
// component, compare. Writer and reader are alive together, so references can be compared by
// pointer and the triggers shown to be separate instances.
TEST_F(UIStoredFieldsTest, EveryStoredFieldOfAControlComesBackInAFreshComponent)
{
    vx::Ref<VE::GameObject> neighbourObject = Make("Neighbour");
    vx::Ref<UIC::Selectable> neighbour = neighbourObject->AddComponent<UIC::Selectable>();
    vx::Ref<VE::GameObject> targetObject = Make("Target");
    // The target graphic is held as a plain component reference, so a transform will do and no
    // graphic has to be built.
    const vx::Ref<VE::Component> target = targetObject->get_transform();
    const std::vector<vx::Ref<VE::Sprite>> sprites{NewSprite(), NewSprite(), NewSprite()};

    struct Case
    {
        const char* title;
        ScriptingClassPtr klass;
        std::function<void(MonoBehaviour&)> set;
        std::function<void(MonoBehaviour& written, MonoBehaviour& read)> compare;
    };
    // Captures the locals by reference. The copies kept in the table are called only inside this
    // test, while neighbour, target and sprites are still in scope.
    auto setSelectable = [&](MonoBehaviour& behaviour)
    { SetSelectableFields(*Script<UIC::Selectable>(behaviour), neighbour, target, sprites); };
    auto compareSelectable = [&](MonoBehaviour& written, MonoBehaviour& read)
    { ExpectSameSelectableFields(*Script<UIC::Selectable>(written), *Script<UIC::Selectable>(read)); };
    auto setShadow = [](MonoBehaviour& behaviour) { SetShadowFields(*Script<UIC::Shadow>(behaviour)); };
    auto compareShadow = [](MonoBehaviour& written, MonoBehaviour& read)
    { ExpectSameShadowFields(*Script<UIC::Shadow>(written), *Script<UIC::Shadow>(read)); };
    // Button and Outline reuse their base class's helpers, so these rows check that inherited
    // fields come back when the script class is a derived one. Button's own event is not compared
    // here.
    const Case cases[] = {
        {"selectable", &UIC::Selectable::StaticScriptClass(), setSelectable, compareSelectable},
        {"button, with the selectable's fields first", &UIC::Button::StaticScriptClass(), setSelectable,
         compareSelectable},
        {"shadow", &UIC::Shadow::StaticScriptClass(), setShadow, compareShadow},
        {"outline, with the shadow's fields", &UIC::Outline::StaticScriptClass(), setShadow, compareShadow},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        MonoBehaviour& written = AddWithScript(c.klass, "Writer");
        // Checked before set, which dereferences the instance. Being fatal in the test body, it
        // ends the whole test and not just this case.
        ASSERT_TRUE(written.GetInstance());
        c.set(written);
        MonoBehaviour& read = Blank();
        ReadStoredObject(WriteStoredObject(written), read);
        ASSERT_TRUE(read.GetInstance());
        // Classes are compared by address, as each has one static ScriptClass. It comes before
        // compare, which casts the instance to the expected type.
        ASSERT_EQ(c.klass, &read.GetInstance()->GetScriptClass());
        c.compare(written, read);
    }
}

TEST_F(UIStoredFieldsTest, ALoadedImageRepairsItsFillOriginAfterItsFieldsAreRead)
{
    // The origin as set before storing, and the origin expected after loading. With Horizontal, 2
    // is out of range and comes back as 0; with Radial90, 3 is valid and comes back as 3, so the
    // repair must not simply reset every origin.
    struct Load
    {
        UIC::ImageFillMethod method;
        int32_t origin;
        int32_t repaired;
    };
    // One origin out of its method's range, one within (the repair's own
    // cases are the graphic tests').
    const Load loads[] = {{UIC::ImageFillMethod::Horizontal, 2, 0}, {UIC::ImageFillMethod::Radial90, 3, 3}};
    for (const Load& load : loads)
    {
        SCOPED_TRACE(std::to_string(int(load.method)) + " " + std::to_string(load.origin));
        MonoBehaviour& written = AddWithScript(&UIC::Image::StaticScriptClass(), "Writer");
        vx::Ref<UIC::Image> image = Script<UIC::Image>(written);
        // The method goes in before the origin, since it is the method that decides which origins
        // are in range. The first case depends on the 2 still being there when the image is
        // stored.
        image->set_fillMethod(load.method);
        image->set_fillOrigin(load.origin);
        image->set_fillAmount(0.25f);
        MonoBehaviour& read = Blank();
        ReadStoredObject(WriteStoredObject(written), read);
        ASSERT_TRUE(read.GetInstance());
        vx::Ref<UIC::Image> loaded = Script<UIC::Image>(read);
        // The repair may change the origin and nothing else, so the method and the amount must
        // come back as written. The amount 0.25 is exact in binary and can be compared with
        // EXPECT_EQ.
        EXPECT_EQ(load.method, loaded->get_fillMethod());
        EXPECT_EQ(load.repaired, loaded->get_fillOrigin());
        EXPECT_EQ(0.25f, loaded->get_fillAmount());
    }
}

TEST_F(UIStoredFieldsTest, AFreshComponentReadsBackTheConstructorsDefaults)
{
    // The defaults survive the round trip too: nothing stored is lost or
    // replaced by a zero value (a colour block of zeros, a mode of None).
    MonoBehaviour& written = AddWithScript(&UIC::Selectable::StaticScriptClass(), "Writer");
    // Nothing is set on the writer, so the bytes hold just what the constructor gave. The expected
    // values below are spelled out and not taken from the writer, so a default that is wrong on
    // both sides still fails.
    MonoBehaviour& read = Blank();
    ReadStoredObject(WriteStoredObject(written), read);
    ASSERT_TRUE(read.GetInstance());
    vx::Ref<UIC::Selectable> selectable = Script<UIC::Selectable>(read);
    EXPECT_EQ(UIC::NavigationMode::Automatic, selectable->get_navigation().m_Mode);
    EXPECT_TRUE(selectable->get_colors() == UIC::ColorBlock::defaultColorBlock());
    EXPECT_EQ(UIC::Transition::ColorTint, selectable->get_transition());
    EXPECT_TRUE(selectable->get_interactable());
    ASSERT_TRUE(selectable->get_animationTriggers());
    // One trigger name stands for the four. An empty string here would mean that the read replaced
    // the constructor's names instead of restoring them.
    EXPECT_EQ("Highlighted", selectable->get_animationTriggers()->get_highlightedTrigger().ToUTF8());
}

TEST_F(UIStoredFieldsTest, TheSelectablesStoredFormKeepsItsFieldOrder)
{
    MonoBehaviour& behaviour = AddWithScript(&UIC::Selectable::StaticScriptClass(), "Control");
    TypeTree tree;
    // This tree serves the nested checks further down. StoredFieldNames builds its own from a
    // second component and returns names alone, which is not enough to look inside a field.
    GenerateTypeTree(behaviour, &tree);
    const std::vector<std::string> expected{"m_Navigation",        "m_Transition",   "m_Colors",
                                            "m_SpriteState",       "m_AnimationTriggers",
                                            "m_Interactable",      "m_TargetGraphic"};
    // Whole lists are compared, so a missing, extra, renamed or moved field fails alike. Adding a
    // stored field to Selectable means changing this list and the input field's, which starts with
    // the same seven names.
    EXPECT_EQ(expected, StoredFieldNames(&UIC::Selectable::StaticScriptClass()));

    // The nested values keep theirs.
    struct Nested
    {
        const char* field;
        std::vector<std::string> children;
    };
    const Nested nested[] = {
        {"m_Navigation", {"m_Mode", "m_SelectOnUp", "m_SelectOnDown", "m_SelectOnLeft", "m_SelectOnRight"}},
        {"m_Colors",
         {"m_NormalColor", "m_HighlightedColor", "m_PressedColor", "m_DisabledColor", "m_ColorMultiplier",
          "m_FadeDuration"}},
        {"m_SpriteState", {"m_HighlightedSprite", "m_PressedSprite", "m_DisabledSprite"}},
        {"m_AnimationTriggers", {"m_NormalTrigger", "m_HighlightedTrigger", "m_PressedTrigger", "m_DisabledTrigger"}},
    };
    for (const Nested& n : nested)
    {
        SCOPED_TRACE(n.field);
        // Points into tree.m_Children and stays valid because the tree is not changed after it was
        // generated.
        const TypeTree* node = nullptr;
        for (const TypeTree& child : tree.m_Children)
            if (child.m_Name == n.field)
                node = &child;
        // Keeps a renamed or missing field from being dereferenced below; the trace names the
        // field.
        ASSERT_NE(nullptr, node);
        std::vector<std::string> children;
        // One level is compared: the parts of a colour or of an object reference below these
        // children are not listed.
        for (const TypeTree& child : node->m_Children)
            children.push_back(child.m_Name);
        EXPECT_EQ(n.children, children);
    }
}

TEST_F(UIStoredFieldsTest, TheInputFieldStoresItsFieldsInDeclarationOrderAfterTheSelectables)
{
    // Not in the stored form: the two events (their classes are not
    // storable) and the 16-bit mask character (16-bit numbers are not
    // stored).
    const std::vector<std::string> expected{
        "m_Navigation",   "m_Transition",     "m_Colors",          "m_SpriteState",
        "m_AnimationTriggers", "m_Interactable", "m_TargetGraphic",  "m_TextComponent",
        "m_Placeholder",  "m_ContentType",    "m_InputType",       "m_KeyboardType",
        "m_LineType",     "m_HideMobileInput", "m_CharacterValidation", "m_CharacterLimit",
        "m_SelectionColor", "m_Text",         "m_CaretBlinkRate"};
    // Seven names from Selectable and then twelve of the field's own. Being marked for storing is
    // not enough to appear here: m_EndEdit, m_OnValueChange and m_AsteriskChar carry the
    // SerializeField attribute, as the former names test checks, and are still left out because of
    // their types.
    EXPECT_EQ(expected, StoredFieldNames(&UIC::InputField::StaticScriptClass()));
}

TEST_F(UIStoredFieldsTest, AnEventTriggersEntriesComeBackWithTheirEvents)
{
    MonoBehaviour& written = AddWithScript(&ES::EventTrigger::StaticScriptClass(), "Trigger");
    vx::Ref<ES::EventTrigger> trigger = Script<ES::EventTrigger>(written);
    // The list is made here, so the entries below do not depend on whether a fresh trigger already
    // has one.
    trigger->delegates = vx::New<vx::List<vx::Ref<ES::EventTrigger::Entry>>>();
    // Two different types, so the checks at the end can tell the entries apart and would notice a
    // reversed order.
    for (ES::EventTriggerType type : {ES::EventTriggerType::Drag, ES::EventTriggerType::Submit})
    {
        // A new entry for each pass: the list holds references, so adding one entry twice would
        // leave both places with the last type, Submit.
        vx::Ref<ES::EventTrigger::Entry> entry = vx::New<ES::EventTrigger::Entry>();
        // Only the type is set. The callback checked after the load is therefore never assigned by
        // this test; it has to exist without help from here.
        entry->eventID = type;
        trigger->delegates->Add(entry);
    }
    MonoBehaviour& read = Blank();
    ReadStoredObject(WriteStoredObject(written), read);
    vx::Ref<ES::EventTrigger> loaded = Script<ES::EventTrigger>(read);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->delegates);
    // Fatal, because the lines below index the list at 0 and 1.
    ASSERT_EQ(2, loaded->delegates->Count());
    EXPECT_EQ(ES::EventTriggerType::Drag, (*loaded->delegates)[0]->eventID);
    EXPECT_EQ(ES::EventTriggerType::Submit, (*loaded->delegates)[1]->eventID);
    // Each entry still has an event to add listeners to.
    EXPECT_TRUE((*loaded->delegates)[0]->callback);
}

// Scene data written under an older name finds the field by that name.
TEST(UIStoredFieldNames, TheCanvasScalersStoredFieldsCarryTheirTooltips)
{
    const vx::ScriptClass& klass = UIC::CanvasScaler::StaticScriptClass();
    // Pairs of a field and its exact tooltip. A null tooltip means the field must have none, which
    // is a different expectation from an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"m_UiScaleMode", "Determines how UI elements in the Canvas are scaled."},
        {"m_ReferencePixelsPerUnit",
         "If a sprite has this 'Pixels Per Unit' setting, then one pixel in the sprite will cover one unit in the UI."},
        {"m_ScaleFactor", "Scales all UI elements in the Canvas by this factor."},
        {"m_ReferenceResolution",
         "The resolution the UI layout is designed for. If the screen resolution is larger, the UI will be scaled up, "
         "and if it's smaller, the UI will be scaled down. This is done in accordance with the Screen Match Mode."},
        {"m_ScreenMatchMode",
         "A mode used to scale the canvas area if the aspect ratio of the current resolution "
         "doesn't fit the reference resolution."},
        {"m_MatchWidthOrHeight",
         "Determines if the scaling is using the width or height as reference, or a mix in between."},
        {"m_PhysicalUnit", "The physical unit to specify positions and sizes in."},
        {"m_FallbackScreenDPI", "The DPI to assume if the screen DPI is not known."},
        {"m_DefaultSpriteDPI",
         "The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that "
         "matches the 'Reference Pixels Per Unit' setting."},
        {"m_DynamicPixelsPerUnit",
         "The amount of pixels per unit to use for dynamically created bitmaps in the UI, such as Text."},
        {"m_Canvas", nullptr},
        {"m_PrevScaleFactor", nullptr},
    };
    for (const auto& [name, tooltip] : cases)
    {
        SCOPED_TRACE(name);
        const vx::FieldInfo* field = klass.FindField(name);
        ASSERT_NE(nullptr, field);
        const std::vector<vx::Ref<vx::ScriptObject>> found =
            vx::GetCustomAttributes(field->attributes, VE::TooltipAttribute::StaticScriptClass());
        // The fields without a tooltip are settled here, before found[0] is touched, and the loop
        // moves on to the next pair.
        if (tooltip == nullptr)
        {
            EXPECT_TRUE(found.empty());
            continue;
        }
        // Exactly one: a second tooltip on a field fails as well as a missing one, and the index
        // below is then valid.
        ASSERT_EQ(1u, found.size());
        EXPECT_EQ(tooltip, vx::RefCast<VE::TooltipAttribute>(found[0])->tooltip.ToUTF8());
    }
    // The match is edited between the width and the height only.
    const std::vector<vx::Ref<vx::ScriptObject>> range = vx::GetCustomAttributes(
        klass.FindField("m_MatchWidthOrHeight")->attributes, VE::RangeAttribute::StaticScriptClass());
    // The lookup above uses the field without a null check. That holds because
    // m_MatchWidthOrHeight is one of the names in the table, and the loop's fatal check would have
    // ended the test had it been missing.
    ASSERT_EQ(1u, range.size());
    EXPECT_EQ(0.0f, vx::RefCast<VE::RangeAttribute>(range[0])->min);
    EXPECT_EQ(1.0f, vx::RefCast<VE::RangeAttribute>(range[0])->max);
}

TEST(UIStoredFieldNames, StoredFieldsCarryTheirFormerNames)
{
    // One stored field and the older names it must answer to. The class is held by reference,
    // which is fine for the static class objects used here, and an empty list says that the field
    // has no former name.
    struct Case
    {
        const vx::ScriptClass& klass;
        const char* field;
        std::vector<std::string> formerNames;
    };
    // The names stand in the order in which the attributes are returned, and that order is part of
    // the check. It is not uniform: m_HighlightedColor has its m_Selected name second,
    // m_HighlightedSprite has it first.
    const Case cases[] = {
        {UIC::Selectable::StaticScriptClass(), "m_Navigation", {"navigation"}},
        {UIC::Selectable::StaticScriptClass(), "m_Transition", {"transition"}},
        {UIC::Selectable::StaticScriptClass(), "m_Colors", {"colors"}},
        {UIC::Selectable::StaticScriptClass(), "m_SpriteState", {"spriteState"}},
        {UIC::Selectable::StaticScriptClass(), "m_AnimationTriggers", {"animationTriggers"}},
        {UIC::Selectable::StaticScriptClass(), "m_Interactable", {}},
        {UIC::Selectable::StaticScriptClass(), "m_TargetGraphic", {"m_HighlightGraphic", "highlightGraphic"}},
        {UIC::Navigation::StaticScriptClass(), "m_Mode", {"mode"}},
        {UIC::Navigation::StaticScriptClass(), "m_SelectOnUp", {"selectOnUp"}},
        {UIC::Navigation::StaticScriptClass(), "m_SelectOnDown", {"selectOnDown"}},
        {UIC::Navigation::StaticScriptClass(), "m_SelectOnLeft", {"selectOnLeft"}},
        {UIC::Navigation::StaticScriptClass(), "m_SelectOnRight", {"selectOnRight"}},
        {UIC::ColorBlock::StaticScriptClass(), "m_NormalColor", {"normalColor"}},
        {UIC::ColorBlock::StaticScriptClass(), "m_HighlightedColor", {"highlightedColor", "m_SelectedColor"}},
        {UIC::ColorBlock::StaticScriptClass(), "m_PressedColor", {"pressedColor"}},
        {UIC::ColorBlock::StaticScriptClass(), "m_DisabledColor", {"disabledColor"}},
        {UIC::ColorBlock::StaticScriptClass(), "m_ColorMultiplier", {}},
        {UIC::ColorBlock::StaticScriptClass(), "m_FadeDuration", {"fadeDuration"}},
        {UIC::SpriteState::StaticScriptClass(), "m_HighlightedSprite", {"m_SelectedSprite", "highlightedSprite"}},
        {UIC::SpriteState::StaticScriptClass(), "m_PressedSprite", {"pressedSprite"}},
        {UIC::SpriteState::StaticScriptClass(), "m_DisabledSprite", {"disabledSprite"}},
        {UIC::AnimationTriggers::StaticScriptClass(), "m_NormalTrigger", {"normalTrigger"}},
        {UIC::AnimationTriggers::StaticScriptClass(), "m_HighlightedTrigger",
         {"highlightedTrigger", "m_SelectedTrigger"}},
        {UIC::AnimationTriggers::StaticScriptClass(), "m_PressedTrigger", {"pressedTrigger"}},
        {UIC::AnimationTriggers::StaticScriptClass(), "m_DisabledTrigger", {"disabledTrigger"}},
        {UIC::Graphic::StaticScriptClass(), "m_Material", {"m_Mat"}},
        {UIC::Graphic::StaticScriptClass(), "m_Color", {}},
        {UIC::Image::StaticScriptClass(), "m_Sprite", {"m_Frame"}},
        {UIC::RawImage::StaticScriptClass(), "m_Texture", {"m_Tex"}},
        {UIC::Button::StaticScriptClass(), "m_OnClick", {"onClick"}},
        {UIC::Toggle::StaticScriptClass(), "m_IsOn", {"m_IsActive"}},
        {UIC::Toggle::StaticScriptClass(), "m_Group", {}},
        {UIC::GraphicRaycaster::StaticScriptClass(), "m_IgnoreReversedGraphics", {"ignoreReversedGraphics"}},
        {UIC::GraphicRaycaster::StaticScriptClass(), "m_BlockingObjects", {"blockingObjects"}},
        {UIC::GraphicRaycaster::StaticScriptClass(), "m_BlockingMask", {}},
        {UIC::InputField::StaticScriptClass(), "m_EndEdit", {"m_OnSubmit", "onSubmit"}},
        {UIC::InputField::StaticScriptClass(), "m_OnValueChange", {"onValueChange"}},
        {UIC::InputField::StaticScriptClass(), "m_AsteriskChar", {"asteriskChar"}},
        {ES::EventSystem::StaticScriptClass(), "m_FirstSelected", {"m_Selected"}},
        {UIC::Shadow::StaticScriptClass(), "m_EffectColor", {}},
        {UIC::Shadow::StaticScriptClass(), "m_EffectDistance", {}},
        {UIC::Shadow::StaticScriptClass(), "m_UseGraphicAlpha", {}},
    };
    for (const Case& c : cases)
    {
        // Names the class as well as the field, since many rows share a class and a failure has to
        // point to one row.
        SCOPED_TRACE(std::string(c.klass.name) + "." + c.field);
        const vx::FieldInfo* field = c.klass.FindField(c.field);
        ASSERT_NE(nullptr, field);
        // Asked of each row, those without former names included. It checks the mark and not the
        // outcome: the input field's events and mask character pass here although the stored form
        // leaves them out.
        EXPECT_TRUE(vx::HasAttribute(field->attributes, VE::SerializeField::StaticScriptClass()));
        std::vector<std::string> formerNames;
        for (const vx::Ref<vx::ScriptObject>& attribute :
             vx::GetCustomAttributes(field->attributes, VE::FormerlySerializedAsAttribute::StaticScriptClass()))
            formerNames.push_back(vx::RefCast<VE::FormerlySerializedAsAttribute>(attribute)->m_oldName.ToUTF8());
        // Compares the full list, so an extra former name fails just as a lost one does. For
        // m_TargetGraphic it must be m_HighlightGraphic and then highlightGraphic; for
        // m_Interactable it must be empty.
        EXPECT_EQ(c.formerNames, formerNames);
    }
    // Nested values are stored only when their class is storable.
    for (const vx::ScriptClass* klass :
         {&UIC::Navigation::StaticScriptClass(), &UIC::ColorBlock::StaticScriptClass(),
          &UIC::SpriteState::StaticScriptClass(), &UIC::AnimationTriggers::StaticScriptClass()})
        EXPECT_NE(0u, klass->flags & vx::kClassSerializable) << klass->name;
}
}  // namespace UIEventTests
