// The event layer's parts one at a time: records, move directions, the
// raycast order, the event system's current system, module choice and
// selection, the dispatcher's rules, EventTrigger and the raycasters.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/Attribute.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptAPI/VexelEngine/Camera.h"
#include "ScriptAPI/VexelEngine/InvokableCall.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "Tests/UI/UIEventTestSupport.h"

namespace UIEventTests
{
namespace
{
// A module whose answers a test sets, noting its hooks.
class ScriptedModule : public ES::BaseInputModule
{
    VX_SCRIPT_CLASS(ScriptedModule, ES::BaseInputModule)

    bool supported = true;
    // Only half of the answer: ShouldActivateModule joins it with the base class's own check, so
    // true asks for activation only while the base agrees, and false always declines.
    bool wantsActivation = false;
    std::string tag = "M";
    // The hooks only write notes and never call the base class, so the text a test reads back
    // shows the event system's calls and nothing the base hooks might do.
    void Process() override { Notes().push_back("process " + tag); }
    bool IsModuleSupported() override { return supported; }
    bool ShouldActivateModule() override { return ES::BaseInputModule::ShouldActivateModule() && wantsActivation; }
    void ActivateModule() override { Notes().push_back("activate " + tag); }
    void DeactivateModule() override { Notes().push_back("deactivate " + tag); }
};

// Listens to a trigger's events.
class TriggerListener : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(TriggerListener, vx::ScriptObject)

    std::string tag;
    vx::Ref<ES::EventTrigger> trigger;  // appends an entry on its first call when set
    void Heard(vx::Ref<ES::BaseEventData>)
    {
        Notes().push_back("heard " + tag);
        if (trigger)
        {
            // This runs while the trigger is still going through the same list, which is the case
            // the trigger has to survive. The new entry keeps its default event and has no
            // listener.
            trigger->delegates->Add(vx::New<ES::EventTrigger::Entry>());
            // Clearing the reference limits the append to one per listener, so the final count can
            // be predicted. It also drops the link back to the trigger whose entry calls this
            // listener.
            trigger = nullptr;
        }
    }
};
}
VX_REGISTER_CLASS(ScriptedModule, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(TriggerListener, "UIEventTests", "UILibraryTests.dll")
{
    // The test looks Heard up by name and parameter count to build its listener call, so it has to
    // be registered here with its one parameter.
    VX_METHOD(Heard);
}

namespace
{
// Adds nothing to the base fixture and only gives these tests a suite name of their own.
class EventCoreTest : public UIEventTest
{
};
}

TEST_F(EventCoreTest, APointerRecordStartsEmptyAndRemembersTheLastPress)
{
    vx::Ref<ES::PointerEventData> data = vx::New<ES::PointerEventData>(nullptr);
    EXPECT_EQ(-1, data->pointerId);
    EXPECT_TRUE(data->useDragThreshold);
    EXPECT_EQ(ES::InputButton::Left, data->button);
    EXPECT_FALSE(data->get_pointerPress() || data->pointerEnter || data->lastPress || data->pointerDrag);
    vx::Ref<VE::GameObject> a = Make("A"), b = Make("B");
    // lastPress takes the previous press only when the press really changes. The calls A, A, B,
    // null leave it at null, null, A and then B, so clearing the press also records what was
    // pressed.
    data->set_pointerPress(a);
    data->set_pointerPress(a);
    EXPECT_FALSE(data->lastPress);  // the same object changes nothing
    data->set_pointerPress(b);
    EXPECT_TRUE(data->lastPress == a);
    data->set_pointerPress(nullptr);
    EXPECT_TRUE(data->lastPress == b);
    EXPECT_FALSE(data->IsPointerMoving());
    // The square of this delta is about 1e-40, below the smallest normal float. A tolerance in the
    // check, or squared lengths flushed to zero, would make the pointer look still.
    data->delta = VE::Vector2(0.0f, 1e-20f);
    EXPECT_TRUE(data->IsPointerMoving());
    data->delta = VE::Vector2(1.25f, -2.0f);
    const std::string text = data->ToString().ToUTF8();
    // Position 0 means the text must begin with these lines. The delta 1.25 has to print as 1.3,
    // so a tie rounds away from zero; rounding to even would give 1.2.
    EXPECT_EQ(0u, text.find("<b>Position</b>: (0.0, 0.0)\n<b>delta</b>: (1.3, -2.0)\n<b>eligibleForClick</b>: False\n"));
    // An unset object prints as nothing after its label, and the line is still there.
    EXPECT_NE(std::string::npos, text.find("<b>pointerEnter</b>: \n"));
    EXPECT_NE(std::string::npos, text.find("<b>Use Drag Threshold</b>: True\n"));
}

// Needs no scene or fixture, because it reads only the registered class data.
TEST(EventRecordFieldsTest, PointerRecordsAndHitsDeclareTheirFieldsInOrder)
{
    // Joins the registered field names with single spaces, so one comparison catches a missing,
    // added, renamed or moved field.
    const auto names = [](const vx::ScriptClass& klass) {
        std::string text;
        for (const vx::FieldInfo& field : klass.fields)
            text += (text.empty() ? "" : " ") + field.name;
        return text;
    };
    EXPECT_EQ(
        "m_PointerPress pointerEnter lastPress rawPointerPress pointerDrag pointerCurrentRaycast "
        "pointerPressRaycast eligibleForClick pointerId position delta pressPosition worldPosition worldNormal "
        "clickTime clickCount scrollDelta useDragThreshold dragging button",
        names(ES::PointerEventData::StaticScriptClass()));
    EXPECT_EQ("m_GameObject module distance index depth sortingLayer sortingOrder worldPosition worldNormal",
              names(ES::RaycastResult::StaticScriptClass()));
}

TEST_F(EventCoreTest, AClearedHitPointsUpAndAHitWithoutObjectHasNoText)
{
    ES::RaycastResult hit;
    hit.m_GameObject = Make("Hit");
    hit.distance = 3.0f;
    // Clear does not zero everything: the normal goes back to (0, 1, 0), while the object and the
    // distance are reset.
    hit.Clear();
    EXPECT_FALSE(hit.get_isValid());
    EXPECT_EQ(0.0f, hit.distance);
    EXPECT_EQ(1.0f, hit.worldNormal.y);
    // The text is built from the hit object, so a cleared hit raises instead of giving an empty
    // string. Check get_isValid before asking for the text.
    EXPECT_THROW(hit.ToString(), vx::NullReferenceException);
}

TEST_F(EventCoreTest, MoveDirectionsWithTheirDeadZone)
{
    struct Case
    {
        float x, y, deadZone;
        ES::MoveDirection expected;
    };
    // The dead zone applies to the length of the vector, not to each axis. (0.5, 0.5) has squared
    // length 0.5, above 0.36, and passes although both parts are under 0.6; (0.4, 0.4) has 0.32
    // and does not. Equal parts go to the vertical axis. With a zero dead zone, (0, 0) is not
    // inside it, and since y is not above zero the answer is Down.
    const Case cases[] = {
        {0.5f, 0.5f, 0.6f, ES::MoveDirection::Up},     {0.4f, 0.4f, 0.6f, ES::MoveDirection::None},
        {-1.0f, 0.0f, 0.6f, ES::MoveDirection::Left},  {0.0f, -1.0f, 0.6f, ES::MoveDirection::Down},
        {0.61f, 0.0f, 0.6f, ES::MoveDirection::Right}, {0.0f, 0.0f, 0.0f, ES::MoveDirection::Down},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ES::BaseInputModule::DetermineMoveDirection(c.x, c.y, c.deadZone)) << (&c - cases);
    // Without the third argument a default dead zone applies. It must be longer than this vector,
    // about 0.57, for the answer to be None.
    EXPECT_EQ(ES::MoveDirection::None, ES::BaseInputModule::DetermineMoveDirection(0.4f, 0.4f));
}

TEST_F(EventCoreTest, HitsSortByCameraDepthThenSortingThenDepthDistanceAndIndex)
{
    MakeEventSystem<ES::StandaloneInputModule>();
    vx::Ref<VE::GameObject> second = Make("Second camera");
    vx::Ref<CameraStandIn> secondCamera = second->AddComponent<CameraStandIn>();
    vx::Ref<ES::PhysicsRaycaster> other = second->AddComponent<ES::PhysicsRaycaster>();
    // Puts this camera above the other one, so the pair that mixes the two raycasters is settled
    // by camera depth.
    secondCamera->depth = 1.0f;
    auto hit = [](const vx::Ref<ES::PhysicsRaycaster>& module, int layer, int order, int depth, float distance,
                  float index) {
        ES::RaycastResult r;
        r.module = module;
        r.sortingLayer = layer;
        r.sortingOrder = order;
        r.depth = depth;
        r.distance = distance;
        r.index = index;
        return r;
    };
    struct Case
    {
        ES::RaycastResult lhs, rhs;
        int expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A result of -1 puts the left hit first. Larger sorting layer, sorting order and depth win,
    // then smaller distance and index. The pairs set later fields against the deciding one: layer
    // 1 beats layer 0 although its order is 0 against 9 and its distance 9 against 1. In the last
    // pair a distance that is not a number counts as less than 1.
    const Case cases[] = {
        {hit(raycaster, 0, 0, 0, 1, 0), hit(raycaster, 0, 0, 0, 2, 0), -1},
        {hit(raycaster, 0, 0, 0, 2, 0), hit(raycaster, 0, 0, 0, 2, 1), -1},
        {hit(raycaster, 0, 0, 0, 2, 1), hit(raycaster, 0, 0, 0, 2, 1), 0},
        {hit(raycaster, 0, 0, 1, 9, 0), hit(raycaster, 0, 0, 0, 1, 0), -1},
        {hit(raycaster, 0, 2, 0, 9, 0), hit(raycaster, 0, 1, 5, 1, 0), -1},
        {hit(raycaster, 1, 0, 0, 9, 0), hit(raycaster, 0, 9, 9, 1, 0), 1 - 2},
        // the camera drawn last comes first, before any sorting field
        {hit(raycaster, 5, 0, 0, 1, 0), hit(other, 0, 0, 0, 9, 0), 1},
        {hit(raycaster, 0, 0, 0, nan, 0), hit(raycaster, 0, 0, 0, 1, 0), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ES::EventSystem::RaycastComparer(c.lhs, c.rhs)) << (&c - cases);
}

TEST_F(EventCoreTest, ACameraDepthThatIsNotANumberStillOrdersHitsOneWay)
{
    MakeEventSystem<ES::StandaloneInputModule>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The camera goes on the same object as the raycaster, so each hit is compared by the depth
    // given here and not by that of the fixture's camera.
    auto module = [this](const char* name, float depth) {
        vx::Ref<VE::GameObject> go = Make(name);
        go->AddComponent<CameraStandIn>()->depth = depth;
        return go->AddComponent<ES::PhysicsRaycaster>();
    };
    auto hit = [](const vx::Ref<ES::PhysicsRaycaster>& from, int order) {
        ES::RaycastResult r;
        r.module = from;
        r.sortingOrder = order;
        return r;
    };
    const vx::Ref<ES::PhysicsRaycaster> unknown = module("Unknown", nan), other = module("Other", nan);
    camera->depth = 1.0f;
    // A depth that is not a number sorts below every depth (a sort needs
    // the two orders of a pair to disagree), and two such depths tie.
    EXPECT_EQ(1, ES::EventSystem::RaycastComparer(hit(unknown, 0), hit(raycaster, 0)));
    // The same pair with its sides swapped must give the opposite sign. A comparer that answered
    // alike both ways would break the ordering that sorting relies on.
    EXPECT_EQ(-1, ES::EventSystem::RaycastComparer(hit(raycaster, 0), hit(unknown, 0)));
    // As the two camera depths tie, the comparison moves on to the sorting order, where 2 comes
    // before 1. The next line checks the swapped pair.
    EXPECT_EQ(-1, ES::EventSystem::RaycastComparer(hit(unknown, 2), hit(other, 1)));
    EXPECT_EQ(1, ES::EventSystem::RaycastComparer(hit(other, 1), hit(unknown, 2)));
}

TEST_F(EventCoreTest, OnlyTheFirstEnabledEventSystemIsCurrent)
{
    vx::Ref<VE::GameObject> a = Make("A"), b = Make("B");
    vx::Ref<ES::EventSystem> first = a->AddComponent<ES::EventSystem>();
    // Both systems are enabled as they are added. The second finds a current system already there
    // and does not replace it.
    vx::Ref<ES::EventSystem> second = b->AddComponent<ES::EventSystem>();
    EXPECT_TRUE(ES::EventSystem::get_current() == first);
    vx::Ref<ScriptedModule> moduleB = b->AddComponent<ScriptedModule>();
    // This system has a module it could activate, so empty notes show that Update stops because
    // the system is not the current one.
    second->Update();
    EXPECT_EQ("", TakeNotes());  // not current: nothing runs
    first->set_enabled(false);
    // Disabling the current system leaves none. The second is still enabled but is not promoted by
    // itself.
    EXPECT_FALSE(ES::EventSystem::get_current());
    // A system claims the current place at the moment it is enabled, so the second has to be
    // switched off and on again to take it.
    second->set_enabled(false);
    second->set_enabled(true);
    EXPECT_TRUE(ES::EventSystem::get_current() == second);
}

TEST_F(EventCoreTest, TheModuleThatWantsToActivateTakesOverAndProcessesFromTheNextFrame)
{
    vx::Ref<VE::GameObject> go = Make("EventSystem");
    vx::Ref<ES::EventSystem> system = go->AddComponent<ES::EventSystem>();
    vx::Ref<ScriptedModule> a = go->AddComponent<ScriptedModule>();
    vx::Ref<ScriptedModule> b = go->AddComponent<ScriptedModule>();
    a->tag = "A";
    b->tag = "B";
    // The update that changes modules does not process. Choosing A and running A therefore take
    // two updates, and the same holds for each later switch.
    system->Update();  // nobody wants it: the first supported one
    EXPECT_EQ("activate A", TakeNotes());
    system->Update();
    EXPECT_EQ("process A", TakeNotes());
    b->wantsActivation = true;
    system->Update();
    // The old module is let go before the new one starts, so the two are never active together.
    EXPECT_EQ("deactivate A, activate B", TakeNotes());
    system->Update();
    EXPECT_EQ("process B", TakeNotes());
    b->wantsActivation = false;
    system->Update();  // declines, but nobody else wants it: stays
    EXPECT_EQ("process B", TakeNotes());
    b->set_enabled(false);  // leaves the module list
    system->Update();
    EXPECT_EQ("process B", TakeNotes());  // still current until another takes over
    // B is disabled and out of the list but still the current module, so it is the one that gets
    // the deactivation when A takes over.
    a->wantsActivation = true;
    system->Update();
    EXPECT_EQ("deactivate B, activate A", TakeNotes());
    // The scripted modules do not override this question, so the answer comes from the base
    // module, which reports no object under the pointer.
    EXPECT_FALSE(system->IsPointerOverGameObject());
}

TEST_F(EventCoreTest, SelectionSendsDeselectThenSelectAndRefusesAChangeFromInside)
{
    vx::Ref<VE::GameObject> go = Make("EventSystem");
    vx::Ref<ES::EventSystem> system = go->AddComponent<ES::EventSystem>();
    vx::Ref<VE::GameObject> a = Make("A"), b = Make("B");
    a->AddComponent<Recorder>();
    vx::Ref<Recorder> bRecorder = b->AddComponent<Recorder>();
    system->SetSelectedGameObject(a);
    EXPECT_EQ("select A", TakeNotes());
    // Selecting the object that is already selected sends neither a deselect nor a select.
    system->SetSelectedGameObject(a);
    EXPECT_EQ("", TakeNotes());
    // Tries to clear the selection from inside the select event, while the outer call is still
    // under way.
    bRecorder->onEvent = [](NotingBehaviour&, const std::string& event) {
        if (event == "select")
            ES::EventSystem::get_current()->SetSelectedGameObject(nullptr);
    };
    system->SetSelectedGameObject(b);
    EXPECT_EQ("deselect A, select B", TakeNotes());
    // The refused inner call changes nothing: B stays selected and one error is logged. The busy
    // flag is down again once the outer call returns, so later selections work.
    EXPECT_TRUE(system->get_currentSelectedGameObject() == b);
    EXPECT_FALSE(system->get_alreadySelecting());
    EXPECT_EQ(1, log.Count("Attempting to select while already selecting an object."));
    // Stays null although A was selected before B, so callers cannot use it to find the previous
    // selection.
    EXPECT_FALSE(system->get_lastSelectedGameObject());
    // The closing words appear because no input module was added to this object.
    EXPECT_EQ("<b>Selected:</b>B (VexelEngine.GameObject)\n\n\nNo module", system->ToString().ToUTF8());
}

TEST(EventObsoleteMembersTest, MembersKeptForOldCallersCarryTheirMarkers)
{
    // Gives the marker's message when there is exactly one, and otherwise a text with the count. A
    // missing or doubled marker then shows up in the failed comparison instead of as a bad index.
    const auto message = [](const vx::AttributeInfoList& attributes) {
        const std::vector<vx::Ref<vx::ScriptObject>> found =
            vx::GetCustomAttributes(attributes, vx::ObsoleteAttribute::StaticScriptClass());
        return found.size() == 1 ? vx::RefCast<vx::ObsoleteAttribute>(found[0])->get_Message().ToUTF8()
                                 : "<" + std::to_string(found.size()) + " markers>";
    };
    const auto method = [](const vx::ScriptClass& klass, const char* name) -> const vx::AttributeInfoList& {
        // The lambda returns a reference, so the empty list used when a method is not found must
        // outlive the call. EXPECT_NE does not stop the test, which is why the null case still
        // needs a value to return.
        static const vx::AttributeInfoList none;
        const vx::MethodInfo* info = klass.FindMethod(name, 0);
        EXPECT_NE(nullptr, info) << name;
        return info ? info->attributes : none;
    };
    const char* const mode =
        "Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.";
    EXPECT_EQ("lastSelectedGameObject is no longer supported",
              message(method(ES::EventSystem::StaticScriptClass(), "get_lastSelectedGameObject")));
    EXPECT_EQ(mode, message(method(ES::StandaloneInputModule::StaticScriptClass(), "get_inputMode")));
    // The null pointer only tells the call which enum is meant; there is no object behind it.
    EXPECT_EQ(mode, message(VxScriptEnumClass(static_cast<ES::InputMode*>(nullptr)).attributes));
    EXPECT_EQ("Please use sortOrderPriority and renderOrderPriority",
              message(method(ES::BaseRaycaster::StaticScriptClass(), "get_priority")));
    // Their neighbours carry none.
    EXPECT_EQ("<0 markers>", message(method(ES::EventSystem::StaticScriptClass(), "get_currentSelectedGameObject")));
    EXPECT_EQ("<0 markers>", message(method(ES::BaseRaycaster::StaticScriptClass(), "get_sortOrderPriority")));
}

TEST_F(EventCoreTest, TheDispatcherSkipsDisabledHandlersAndInactiveObjects)
{
    vx::Ref<VE::GameObject> root = Make("Root");
    root->AddComponent<Recorder>();
    vx::Ref<VE::GameObject> child = Make("Child", root);
    vx::Ref<Recorder> off = child->AddComponent<Recorder>();
    off->set_enabled(false);
    vx::Ref<ES::PointerEventData> data = vx::New<ES::PointerEventData>(nullptr);
    // Execute looks at the given object alone. The child's one handler is disabled, so the answer
    // is false even though the parent could take the event.
    EXPECT_FALSE(ES::ExecuteEvents::Execute(child, data, ES::ExecuteEvents::pointerClickHandler()));
    EXPECT_FALSE(ES::ExecuteEvents::CanHandleEvent<ES::IPointerClickHandler>(child));
    // This search climbs the parents and passes over the child, whose handler is disabled.
    // ExecuteHierarchy below follows the same path and returns the object that handled the event.
    EXPECT_TRUE(ES::ExecuteEvents::GetEventHandler<ES::IPointerClickHandler>(child) == root);
    EXPECT_TRUE(ES::ExecuteEvents::ExecuteHierarchy(child, data, ES::ExecuteEvents::pointerClickHandler()) == root);
    EXPECT_EQ("click Root", TakeNotes());
    // Switching the root off makes the child inactive in the scene as well, so no object on the
    // way up can handle the event.
    root->SetActive(false);
    EXPECT_FALSE(ES::ExecuteEvents::ExecuteHierarchy(child, data, ES::ExecuteEvents::pointerClickHandler()));
    EXPECT_FALSE(ES::ExecuteEvents::Execute(nullptr, data, ES::ExecuteEvents::pointerClickHandler()));

    std::vector<vx::Ref<VE::Transform>> chain;
    // A null start empties the list and raises nothing. From the child, the chain runs upwards and
    // ends with the root.
    ES::ExecuteEvents::GetEventChain(nullptr, chain);
    EXPECT_TRUE(chain.empty());
    ES::ExecuteEvents::GetEventChain(child, chain);
    ASSERT_EQ(2u, chain.size());
    EXPECT_TRUE(chain[1] == root->get_transform());
}

TEST_F(EventCoreTest, AdaptersCheckTheRecordType)
{
    vx::Ref<VE::GameObject> go = Make("Target");
    go->AddComponent<Recorder>();
    vx::Ref<ES::BaseEventData> plain = vx::New<ES::BaseEventData>(nullptr);
    try
    {
        ES::ExecuteEvents::ValidateEventData<ES::AxisEventData>(plain);
        // Reached only when the call above did not raise. FAIL also leaves the test at this point.
        FAIL() << "no exception";
    }
    catch (const vx::ArgumentException& raised)
    {
        EXPECT_EQ("Invalid type: VexelEngine.EventSystems.BaseEventData passed to event expecting "
                  "VexelEngine.EventSystems.AxisEventData",
                  raised.GetMessage().ToUTF8());
    }
    // No record at all is the null-reference error, not a type mismatch.
    std::string nullRaised = "none";
    // The starting text "none" separates no exception at all from a wrong one. The null-reference
    // handler comes before the general one, which would otherwise take it.
    try
    {
        ES::ExecuteEvents::ValidateEventData<ES::AxisEventData>(nullptr);
    }
    catch (const vx::NullReferenceException&)
    {
        nullRaised = "null reference";
    }
    catch (const vx::Exception& raised)
    {
        nullRaised = raised.GetMessage().ToUTF8();
    }
    EXPECT_EQ("null reference", nullRaised);
    // Through a dispatch the error is logged and the handler not called.
    EXPECT_TRUE(ES::ExecuteEvents::Execute(go, plain, ES::ExecuteEvents::moveHandler()));
    // The true result above means that a handler was found, not that it ran to the end: the type
    // error was raised before the recorder was called.
    EXPECT_EQ("", TakeNotes());
    EXPECT_EQ(1, log.Count("Invalid type"));
    // A select handler takes the plain base record, so the same object and data now get through.
    // That ties the earlier error to the record type alone.
    EXPECT_TRUE(ES::ExecuteEvents::Execute(go, plain, ES::ExecuteEvents::selectHandler()));
    EXPECT_EQ("select Target", TakeNotes());
}

TEST_F(EventCoreTest, ATriggerInvokesEveryEntryOfTheEventInListOrder)
{
    vx::Ref<VE::GameObject> go = Make("Trigger");
    vx::Ref<ES::EventTrigger> trigger = go->AddComponent<ES::EventTrigger>();
    vx::Ref<ES::PointerEventData> data = vx::New<ES::PointerEventData>(nullptr);
    // A trigger whose entry list was never set still counts as the handler, so the dispatch
    // answers true and nothing is invoked.
    EXPECT_TRUE(ES::ExecuteEvents::Execute(go, data, ES::ExecuteEvents::pointerClickHandler()));  // no list
    // This default matters below: the entry that a listener appends is left at PointerClick, the
    // very event being dispatched.
    EXPECT_EQ(ES::EventTriggerType::PointerClick, vx::New<ES::EventTrigger::Entry>()->eventID);

    trigger->delegates = vx::New<vx::List<vx::Ref<ES::EventTrigger::Entry>>>();
    const vx::MethodInfo* heard = TriggerListener::StaticScriptClass().FindMethod("Heard", 1);
    ASSERT_NE(nullptr, heard);
    // Adds one entry with one tagged listener. With appends set, the listener also gets the
    // trigger, so that it can grow the list while being called.
    auto addEntry = [&](ES::EventTriggerType type, const char* tag, bool appends) {
        vx::Ref<TriggerListener> listener = vx::New<TriggerListener>();
        listener->tag = tag;
        if (appends)
            listener->trigger = trigger;
        vx::Ref<ES::EventTrigger::Entry> entry = vx::New<ES::EventTrigger::Entry>();
        entry->eventID = type;
        entry->callback->AddListener(
            vx::New<VE::Events::VexelAction<vx::Ref<ES::BaseEventData>>>(vx::Ref<vx::ScriptObject>(listener), heard));
        trigger->delegates->Add(entry);
    };
    addEntry(ES::EventTriggerType::PointerClick, "first", true);
    addEntry(ES::EventTriggerType::PointerDown, "down", false);
    addEntry(ES::EventTriggerType::PointerClick, "second", false);
    ES::ExecuteEvents::Execute(go, data, ES::ExecuteEvents::pointerClickHandler());
    EXPECT_EQ("heard first, heard second", TakeNotes());
    // Three entries from addEntry plus the one appended by the first listener.
    EXPECT_EQ(4, trigger->delegates->Count());  // the appended entry was not visited
    // Only the entry for the matching event is invoked. The click entries stay silent.
    ES::ExecuteEvents::Execute(go, data, ES::ExecuteEvents::pointerDownHandler());
    EXPECT_EQ("heard down", TakeNotes());
}

TEST_F(EventCoreTest, PhysicsRaycasterDepthMaskAndHitOrder)
{
    MakeEventSystem<ES::StandaloneInputModule>();
    struct DepthCase
    {
        float depth;
        int expected;
    };
    // The depth is cut towards zero, so -1.7 gives -1 and not -2. A value too large for an int
    // stops at the largest one; a plain cast of 1e20 would be undefined in C++.
    for (const DepthCase& c : {DepthCase{-1.7f, -1}, DepthCase{2.9f, 2}, DepthCase{1e20f, INT32_MAX}})
    {
        camera->depth = c.depth;
        EXPECT_EQ(c.expected, raycaster->get_depth()) << c.depth;
    }
    // The final mask is the event mask and the camera's culling mask together. Bits 0 and 8 are
    // asked for, the camera leaves out bit 8, and only bit 0 remains, which is 1.
    raycaster->set_eventMask(VE::LayerMask::FromInt((1 << 0) | (1 << 8)));
    camera->cullingMask = ~(1 << 8);
    EXPECT_EQ(1, raycaster->get_finalEventMask());

    vx::Ref<VE::GameObject> near = Make("Near"), middle = Make("Middle"), far = Make("Far"), hidden = Make("Hidden");
    // Each z is the wanted distance minus 10, so near lies at -8 and is reported at distance 2.
    // The middle box is placed first, so a result in placing order would not pass for one sorted
    // by distance.
    Place(middle, 10, 10, 5.0f - 10.0f);
    Place(near, 10, 10, 2.0f - 10.0f);
    Place(far, 10, 10, 9.0f - 10.0f);
    Place(hidden, 10, 10, 0.0f);
    // Must directly follow the placing of the hidden box, because it changes the last collider
    // added. Layer 8 is outside the final mask, so this box never appears in the results.
    physics.colliders.back().layer = 8;
    vx::Ref<ES::PointerEventData> data = vx::New<ES::PointerEventData>(eventSystem);
    data->position = VE::Vector2(10, 10);
    // The list starts with one entry to show that Raycast appends. The three hits follow it, and
    // their indexes count on from the list's size, 1 to 3, instead of restarting at 0.
    std::vector<ES::RaycastResult> results(1);
    raycaster->Raycast(data, results);
    ASSERT_EQ(4u, results.size());
    EXPECT_TRUE(results[1].m_GameObject == near);
    EXPECT_TRUE(results[2].m_GameObject == middle);
    EXPECT_TRUE(results[3].m_GameObject == far);
    EXPECT_EQ(1.0f, results[1].index);
    EXPECT_EQ(3.0f, results[3].index);
    EXPECT_EQ(2.0f, results[1].distance);
    ASSERT_FALSE(physics.queries.empty());
    EXPECT_EQ(100.0f, physics.queries.back().first);  // far minus near clip plane
    EXPECT_EQ(1, physics.queries.back().second);
    EXPECT_TRUE(data->get_enterEventCamera().IsNull());
    // The event camera is found through the raycaster that produced the current hit, so it exists
    // only once such a hit is stored in the record.
    data->pointerCurrentRaycast = results[1];
    EXPECT_TRUE(data->get_enterEventCamera() == camera);
    VE::Object::DestroyImmediate(vx::Ref<VE::Object>(cameraObject));
    // The record still holds the hit, but the camera was destroyed with its object and must test
    // as false.
    EXPECT_FALSE(data->get_enterEventCamera());
}

TEST_F(EventCoreTest, WithoutAnyCameraTheRaycasterHitsNothing)
{
    vx::Ref<VE::GameObject> go = Make("Raycaster");
    vx::Ref<ES::PhysicsRaycaster> lone = go->AddComponent<ES::PhysicsRaycaster>();
    EXPECT_EQ(16777215, lone->get_depth());
    // With no camera there is no culling mask to narrow the event mask, so every bit stays set.
    EXPECT_EQ(-1, lone->get_finalEventMask());
    // The box lies right under the pointer, so the empty result below comes from the missing
    // camera and not from a miss.
    Place(Make("Box"), 10, 10);
    vx::Ref<ES::PointerEventData> data = vx::New<ES::PointerEventData>(nullptr);
    data->position = VE::Vector2(10, 10);
    std::vector<ES::RaycastResult> results;
    lone->Raycast(data, results);
    EXPECT_TRUE(results.empty());
    cameras.main = go->AddComponent<CameraStandIn>();  // a main camera elsewhere serves
    lone->Raycast(data, results);
    EXPECT_EQ(1u, results.size());
}

TEST_F(EventCoreTest, The2DRaycasterTakesSortingFromTheSpriteRenderer)
{
    MakeEventSystem<ES::StandaloneInputModule>();
    vx::Ref<VE::GameObject> go2D = Make("Raycaster2D");
    go2D->AddComponent<CameraStandIn>();
    vx::Ref<ES::Physics2DRaycaster> raycaster2D = go2D->AddComponent<ES::Physics2DRaycaster>();
    vx::Ref<VE::GameObject> sprite = Make("Sprite"), plain = Make("Plain");
    sprite->get_transform()->set_position(VE::Vector3(3, 4, 0));
    // The last two values are the sorting layer and order that the test expects back. The plain
    // collider below has false in place of the flag before them and gets no sorting values.
    physics.colliders.push_back({sprite, 0, 0, 20, 20, 0, 0, true, true, 7, 3});
    physics.colliders.push_back({plain, 0, 0, 20, 20, 0, 0, true, false});
    vx::Ref<ES::PointerEventData> data = vx::New<ES::PointerEventData>(eventSystem);
    data->position = VE::Vector2(10, 10);
    std::vector<ES::RaycastResult> results;
    raycaster2D->Raycast(data, results);
    ASSERT_EQ(2u, results.size());
    EXPECT_EQ(7, results[0].sortingLayer);
    EXPECT_EQ(3, results[0].sortingOrder);
    EXPECT_EQ(5.0f, results[0].distance);  // camera at the origin, sprite at (3, 4, 0)
    // A hit without a sprite renderer keeps zero for both sorting fields.
    EXPECT_EQ(0, results[1].sortingLayer);
    EXPECT_EQ(0, results[1].sortingOrder);
    EXPECT_EQ(1.0f, results[1].index);

    // Registered while enabled; the event system asks both raycasters.
    EXPECT_EQ(2u, ES::RaycasterManager::GetRaycasters().size());
    // Enabling and disabling is what adds a raycaster to the manager's list and takes it out, so
    // one that is switched off is no longer among those listed.
    raycaster2D->set_enabled(false);
    EXPECT_EQ(1u, ES::RaycasterManager::GetRaycasters().size());
    raycaster2D->set_enabled(true);
    EXPECT_EQ(2u, ES::RaycasterManager::GetRaycasters().size());
}

TEST_F(EventCoreTest, ExitsAndEntersStopAtTheCommonRoot)
{
    vx::Ref<ES::StandaloneInputModule> module = MakeEventSystem<ES::StandaloneInputModule>();
    vx::Ref<VE::GameObject> top = Make("Top");
    top->AddComponent<Recorder>();
    vx::Ref<VE::GameObject> p = Make("P", top);
    p->AddComponent<Recorder>();
    vx::Ref<VE::GameObject> c = Make("C", p);
    c->AddComponent<Recorder>();
    vx::Ref<VE::GameObject> d = Make("D", p);
    d->AddComponent<Recorder>();
    vx::Ref<VE::GameObject> elsewhere = Make("Elsewhere");
    struct Case
    {
        vx::Ref<VE::GameObject> from, to;
        const char* notes;
    };
    // Objects below the nearest common ancestor get the events, and that ancestor and everything
    // above it get none. From C to D, P and Top stay entered. From C to P, P is itself the common
    // one, so it is not entered again. With null on one side there is no common ancestor, and the
    // whole chain is walked.
    const Case cases[] = {
        {c, d, "exit C, enter D"},
        {c, nullptr, "exit C, exit P, exit Top"},
        {nullptr, c, "enter C, enter P, enter Top"},
        {c, p, "exit C"},
        {c, c, ""},
    };
    for (const Case& k : cases)
    {
        // Each case gets a new record with its hover set by hand, so nothing carries over from the
        // case before.
        vx::Ref<ES::PointerEventData> data = vx::New<ES::PointerEventData>(eventSystem);
        data->pointerEnter = k.from;
        module->HandlePointerExitAndEnter(data, k.to);
        EXPECT_EQ(k.notes, TakeNotes()) << (&k - cases);
        // The new target is stored even when it is null, so the next move starts from the right
        // object.
        EXPECT_TRUE(data->pointerEnter == k.to);
    }
    // Objects in separate trees share no ancestor and give null. For C and D the answer is the
    // nearest one, P, not Top.
    EXPECT_FALSE(ES::BaseInputModule::FindCommonRoot(c, elsewhere));
    EXPECT_TRUE(ES::BaseInputModule::FindCommonRoot(c, d) == p);
}
}

namespace UIEventTests
{
TEST_F(EventCoreTest, ModulesAndRaycastersRequireTheirEventSystemAndCamera)
{
    struct Case
    {
        vx::Ref<vx::SystemType> component;
        const vx::ScriptClass* required;
    };
    const Case cases[] = {
        {vx::TypeObjectOf<ES::TouchInputModule>(), &ES::EventSystem::StaticScriptClass()},
        {vx::TypeObjectOf<ES::StandaloneInputModule>(), &ES::EventSystem::StaticScriptClass()},
        {vx::TypeObjectOf<ES::Physics2DRaycaster>(), &VE::Camera::StaticScriptClass()},
    };
    for (const Case& c : cases)
    {
        vx::Ref<VE::AttributeHelperEngine::TypeArray> required = VE::AttributeHelperEngine::GetRequiredComponents(c.component);
        ASSERT_TRUE(required) << (&c - cases);
        // Guards the index on the next line. Only the first required type is compared, so a class
        // may require more.
        ASSERT_LE(1, required->Length());
        EXPECT_TRUE((*required)[0] == vx::TypeObjectFor(*c.required)) << (&c - cases);
    }
}
}

namespace UIEventTests
{
// Every engine callback a UI library class declares is registered too: an
// unregistered one is reported when the class is first used in a scene, and
// the form's player log showed that for the scaler and the layout classes.
TEST(UILibraryClasses, DeclareNoCallbackTheyDoNotRegister)
{
    const vx::ScriptImage* image = vx::ClassRegistry::FindImage(ES::kUIAssembly);
    ASSERT_NE(nullptr, image);
    // With no classes the loop would find no offenders and the test would pass without checking
    // anything.
    ASSERT_FALSE(image->classes.empty());
    std::vector<std::string> offenders;
    for (const vx::ScriptClass* klass : image->classes)
        for (const std::string& callback : klass->unregisteredCallbacks)
            offenders.push_back(klass->FullName() + "." + callback);
    // Comparing with an empty list, instead of asking whether it is empty, makes a failure print
    // the class and callback names.
    EXPECT_EQ(std::vector<std::string>{}, offenders);
}
}
