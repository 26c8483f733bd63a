// The input manager: key states per frame, button and axis queries by
// name over the default axes, joystick combining and range checks, the
// frame end, the resets, the default axis list and its serialized form.
#include <gtest/gtest.h>

#include "Tests/Runtime/Input/InputTestSupport.h"

namespace
{
// The three answers about one key, gathered so that a single comparison checks them together.
// Initializers throughout give them in the order held, down, up.
struct KeyBits
{
    bool held, down, up;
    bool operator==(const KeyBits& other) const
    {
        return held == other.held && down == other.down && up == other.up;
    }
};

// Lets a failed comparison print the three bits by name. It sits in the same namespace as KeyBits
// so that the test library finds it through the argument's type.
std::ostream& operator<<(std::ostream& out, const KeyBits& bits)
{
    return out << "held " << bits.held << " down " << bits.down << " up " << bits.up;
}

// Two helpers differ in where they stop: after InputFrame the frame's press and release bits can
// still be queried and InputEndFrame is left to the test, while WholeFrame also ends the frame and
// clears them.
class InputManagerStateTest : public InputManagerTest
{
protected:
    KeyBits Bits(int key) const { return KeyBits{input->GetKey(key), input->GetKeyDown(key), input->GetKeyUp(key)}; }

    // Replaces the axes by the given ones through the settings' Transfer.
    void LoadAxes(InputAxes axes)
    {
        // The buffer holds only the axis list. The manager can read it because its own serialized
        // form begins with that list.
        MemoryBinaryWrite writer;
        writer.Transfer(axes, "m_Axes");
        MemoryBinaryRead reader(writer.buffer);
        input->Transfer(reader);
    }
};

TEST_F(InputManagerStateTest, CreationGivesTheDefaultsAndTheClassRecord)
{
    EXPECT_EQ(13, input->GetClassID());
    EXPECT_STREQ("InputManager", input->GetName());
    EXPECT_EQ(input, &GetInputManager());
    EXPECT_EQ(18u, input->GetAxes().size());
    EXPECT_FALSE(input->ShouldQuit());
    EXPECT_FALSE(input->GetTextFieldInput());
    EXPECT_TRUE(input->GetTouchesDriveMouse());
    EXPECT_EQ(0, input->GetIMECompositionMode());
    EXPECT_EQ(Vector4f(0, 0, 0, 0), input->GetMouseDelta());
    EXPECT_EQ(Vector2f(0, 0), input->GetMousePosition());
    // The assertion stops at the first wrong key rather than reporting hundreds of them.
    for (int key = 0; key < kKeyCount; ++key)
        ASSERT_EQ((KeyBits{false, false, false}), Bits(key)) << key;
}

TEST_F(InputManagerStateTest, PressAndReleaseAreReportedForTheFrameTheyHappenIn)
{
    const int space = StringToKey("space");
    input->SetKeyState(space, true);
    EXPECT_EQ((KeyBits{true, true, false}), Bits(space));
    // Ending the frame drops the "down" bit but not the held state, which lasts until the release.
    WholeFrame(0.01);
    EXPECT_EQ((KeyBits{true, false, false}), Bits(space));
    input->SetKeyState(space, false);
    EXPECT_EQ((KeyBits{false, false, true}), Bits(space));
    WholeFrame(0.01);
    EXPECT_EQ((KeyBits{false, false, false}), Bits(space));
}

// A tap shorter than a frame leaves the key up but keeps both events, so code that asks once per
// frame still sees it. 323 is the code of "mouse 0".
TEST_F(InputManagerStateTest, PressAndReleaseWithinOneFrameLeaveBothFrameBits)
{
    Press("mouse 0");
    Release("mouse 0");
    EXPECT_EQ((KeyBits{false, true, true}), Bits(323));
    InputFrame(0.01);
    EXPECT_TRUE(input->GetButtonDown("Fire1"));
    // The axis counts the press too, although the key is no longer held when the input is
    // processed.
    EXPECT_EQ(1.0f, input->GetAxisRaw("Fire1"));
    input->InputEndFrame();
    EXPECT_FALSE(input->GetButtonDown("Fire1"));
}

TEST_F(InputManagerStateTest, RepeatedPressOrReleaseSetsNoFrameBit)
{
    const int key = StringToKey("x");
    input->SetKeyState(key, true);
    WholeFrame(0.01);
    // The key is already held, as with a keyboard's auto-repeat, so a second press is no new
    // event. Releasing a key that is already up is treated alike.
    input->SetKeyState(key, true);
    EXPECT_EQ((KeyBits{true, false, false}), Bits(key));
    input->SetKeyState(key, false);
    WholeFrame(0.01);
    input->SetKeyState(key, false);
    EXPECT_EQ((KeyBits{false, false, false}), Bits(key));
}

TEST_F(InputManagerStateTest, KeyCodesOutsideTheTableAreIgnoredAndReadClear)
{
    // Valid codes run from 0 to 569, so 570 is the first one past the end and 569, checked below,
    // the last that is stored.
    for (int key : {-1, 570, 100000})
    {
        input->SetKeyState(key, true);
        EXPECT_EQ((KeyBits{false, false, false}), Bits(key)) << key;
    }
    input->SetKeyState(569, true);
    EXPECT_EQ((KeyBits{true, true, false}), Bits(569));
}

TEST_F(InputManagerStateTest, APressOfCodeZeroIsNoPressOfUnassignedAxisKeys)
{
    // An unknown name (a controller button beyond the table) looks up as 0.
    input->SetKeyState(StringToKey("joystick 12 button 0"), true);
    // Code 0 stands for "no key" in an axis. If a press were stored under it, each button axis
    // with an unassigned key would fire at once, which the loop below rules out.
    EXPECT_EQ((KeyBits{false, false, false}), Bits(0));
    InputFrame(0.01);
    for (const char* name : {"Fire1", "Fire2", "Fire3", "Jump", "Submit", "Cancel"})
    {
        EXPECT_FALSE(input->GetButtonDown(name)) << name;
        EXPECT_EQ(0.0f, input->GetAxisRaw(name)) << name;
    }
}

TEST_F(InputManagerStateTest, ButtonDownIsFoundThroughEveryAxisOfTheName)
{
    struct Case
    {
        const char* key;
        const char* axis;
    };
    // Several axes may share a name, and one key may serve several names: "space" drives both Jump
    // and Submit. "a" is the alternative negative key of Horizontal, so negative keys count for
    // GetButtonDown as well.
    for (const Case& c : {Case{"mouse 0", "Fire1"}, Case{"left ctrl", "Fire1"}, Case{"joystick button 0", "Fire1"},
                          Case{"enter", "Submit"}, Case{"space", "Submit"}, Case{"return", "Submit"},
                          Case{"joystick button 1", "Cancel"}, Case{"space", "Jump"}, Case{"a", "Horizontal"}})
    {
        Press(c.key);
        InputFrame(0.01);
        EXPECT_TRUE(input->GetButtonDown(c.axis)) << c.key << " " << c.axis;
        EXPECT_FALSE(input->GetButtonDown("Fire3")) << c.key;
        input->InputEndFrame();
        EXPECT_FALSE(input->GetButtonDown(c.axis)) << c.key << " " << c.axis;
        Release(c.key);
        // The release leaves an "up" bit of its own, and a full frame clears it before the next
        // case begins.
        WholeFrame(0.01);
    }
    // "space" does drive Submit, so these queries fail on the name alone: it must match exactly,
    // including case and trailing blanks.
    Press("space");
    EXPECT_FALSE(input->GetButtonDown("submit"));
    EXPECT_FALSE(input->GetButtonDown("Submit "));
    EXPECT_FALSE(input->GetButtonDown("Nothing"));
}

TEST_F(InputManagerStateTest, MouseAndJoystickAxesNeverReportButtonDown)
{
    InputAxis mouse("Look");
    mouse.MakeMouse(0);
    // Both axes are given a key that is then pressed, which shows that the type decides and not
    // the missing key.
    mouse.positiveButton = StringToKey("q");
    InputAxis stick("Look");
    stick.MakeJoystick(0);
    stick.negativeButton = StringToKey("q");
    LoadAxes({mouse, stick});
    Press("q");
    // No input frame is run first: GetButtonDown reads the key bits directly and does not depend
    // on the axes having been updated.
    EXPECT_FALSE(input->GetButtonDown("Look"));
}

TEST_F(InputManagerStateTest, AxisRawTakesTheLargestMagnitudeAmongAxesOfTheName)
{
    Press("a");
    InputFrame(0.01);
    // Magnitude decides and the sign is kept: -1 from the key axis wins over 0 from the joystick
    // axis of the same name.
    EXPECT_EQ(-1.0f, input->GetAxisRaw("Horizontal"));
    Release("a");
    WholeFrame(0.01);

    input->SetJoystickPosition(1, 0, 0.595f);
    InputFrame(0.01);
    // For a joystick axis the query gives the value after the dead zone, 0.5, and not the position
    // 0.595. The default axis reads joystick 0, which input processing fills from joystick 1 here.
    EXPECT_NEAR(0.5f, input->GetAxisRaw("Horizontal"), 1e-6f);
    input->InputEndFrame();

    // Both: the key axis comes first and has the larger magnitude.
    Press("a");
    InputFrame(0.01);
    EXPECT_EQ(-1.0f, input->GetAxisRaw("Horizontal"));
    EXPECT_EQ(0.0f, input->GetAxisRaw("Nothing"));
}

TEST_F(InputManagerStateTest, AxisRawKeepsTheEarlierAxisOnEqualMagnitude)
{
    InputAxis keys("Turn");
    keys.MakeAnalogKey(0, StringToKey("left"), 0, 0);
    InputAxis stick("Turn");
    stick.MakeJoystick(0);
    // Both axes reach magnitude 1 with opposite signs, so only the order in the list can decide.
    LoadAxes({keys, stick});
    input->SetJoystickPosition(1, 0, 1.0f);
    Press("left");
    InputFrame(0.01);
    EXPECT_EQ(-1.0f, input->GetAxisRaw("Turn"));

    LoadAxes({stick, keys});
    // Loading replaces the axes but not the key and joystick state, so nothing is pressed again.
    // The new axes only need an input frame to work out their values.
    InputFrame(0.01);
    EXPECT_EQ(1.0f, input->GetAxisRaw("Turn"));
}

TEST_F(InputManagerStateTest, AxisRawOfAMouseAxisIsScaledAndOfAKeyAxisIsTheDirection)
{
    input->SetMouseDelta(Vector4f(30.0f, -20.0f, 0.0f, 5.0f));
    Press("w");
    InputFrame(0.01);
    EXPECT_FLOAT_EQ(3.0f, input->GetAxisRaw("Mouse X"));
    EXPECT_FLOAT_EQ(-2.0f, input->GetAxisRaw("Mouse Y"));
    // The scroll wheel axis reads the fourth component of the delta: 5 x 0.1 = 0.5.
    EXPECT_FLOAT_EQ(0.5f, input->GetAxisRaw("Mouse ScrollWheel"));
    EXPECT_EQ(1.0f, input->GetAxisRaw("Vertical"));
    // The first Vertical axis is still ramping up, while the raw query above already gives the
    // full direction.
    EXPECT_LT(Axis(1).value, 1.0f);
}

TEST_F(InputManagerStateTest, JoystickZeroCombinesTheOthersByLargestMagnitude)
{
    // Joystick 0 does not take part in its own combination. Its 0.9 is larger than anything else
    // on the axis, yet it is overwritten by -0.8 from joystick 2.
    input->SetJoystickPosition(0, 1, 0.9f);
    input->SetJoystickPosition(2, 1, -0.8f);
    input->SetJoystickPosition(5, 1, 0.7f);
    input->SetJoystickPosition(3, 4, 0.5f);
    // On equal magnitudes the lower joystick number wins, so joystick 3's 0.5 stays and joystick
    // 4's -0.5 does not replace it.
    input->SetJoystickPosition(4, 4, -0.5f);
    // The last joystick and the last axis, to show that the combination covers the table to its
    // end.
    input->SetJoystickPosition(11, 19, -0.25f);
    input->ProcessInput();
    EXPECT_EQ(-0.8f, input->GetJoystickPosition(0, 1));
    EXPECT_EQ(0.5f, input->GetJoystickPosition(0, 4));
    EXPECT_EQ(-0.25f, input->GetJoystickPosition(0, 19));
    EXPECT_EQ(0.0f, input->GetJoystickPosition(0, 0));

    // A value stored into joystick 0 directly lasts only until the next
    // combination.
    input->SetJoystickPosition(0, 0, 0.6f);
    EXPECT_EQ(0.6f, input->GetJoystickPosition(0, 0));
    input->ProcessInput();
    EXPECT_EQ(0.0f, input->GetJoystickPosition(0, 0));
}

TEST_F(InputManagerStateTest, JoystickIndicesOutsideTheTableAreIgnored)
{
    struct Case
    {
        int joystick, axis;
    };
    // There are 12 joysticks with 20 axes each, so 12 and 20 are the first indices past the end.
    for (const Case& c : {Case{12, 0}, Case{0, 20}, Case{-1, 0}, Case{1, -1}})
    {
        input->SetJoystickPosition(c.joystick, c.axis, 0.75f);
        EXPECT_EQ(0.0f, input->GetJoystickPosition(c.joystick, c.axis)) << c.joystick << " " << c.axis;
    }
    input->ProcessInput();
    // The whole table is searched because a bad index could land in a neighbouring cell: in a flat
    // table, axis 20 of joystick 0 would be axis 0 of joystick 1.
    for (int joystick = 0; joystick < kJoystickCount; ++joystick)
        for (int axis = 0; axis < InputManager::kJoystickAxisCount; ++axis)
            ASSERT_EQ(0.0f, input->GetJoystickPosition(joystick, axis)) << joystick << " " << axis;
    input->SetJoystickPosition(11, 19, 0.75f);
    EXPECT_EQ(0.75f, input->GetJoystickPosition(11, 19));
}

TEST_F(InputManagerStateTest, FrameEndClearsTheFrameBitsAndDeltasOnly)
{
    Press("up");
    Press("down");
    // A key pressed and released in the frame has both bits set, and both must go. "up" is still
    // held and must stay so.
    Release("down");
    input->SetMousePosition(Vector2f(120.0f, 80.0f));
    input->SetMouseDelta(Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    input->InputEndFrame();
    EXPECT_EQ((KeyBits{true, false, false}), Bits(StringToKey("up")));
    EXPECT_EQ((KeyBits{false, false, false}), Bits(StringToKey("down")));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), input->GetMouseDelta());
    EXPECT_EQ(Vector2f(120.0f, 80.0f), input->GetMousePosition());
}

TEST_F(InputManagerStateTest, ResetInputAxesClearsEverythingButTheMousePosition)
{
    // CheckConsistency has to clear the same state as a direct call of ResetInputAxes. The second
    // round also shows that a key pressed before the reset can be pressed again as a new event.
    for (bool throughConsistencyCheck : {false, true})
    {
        Press("right");
        Press("mouse 1");
        input->SetJoystickPosition(3, 2, 0.4f);
        input->SetMousePosition(Vector2f(10.0f, 20.0f));
        input->SetMouseDelta(Vector4f(5.0f, 6.0f, 7.0f, 8.0f));
        InputFrame(0.1);
        // Unless the axis has moved, finding it at zero after the reset would prove nothing.
        ASSERT_NE(0.0f, Axis(0).value);
        if (throughConsistencyCheck)
            input->CheckConsistency();
        else
            input->ResetInputAxes();
        for (const InputAxis& axis : input->GetAxes())
        {
            EXPECT_EQ(0.0f, axis.value) << axis.m_Name;
            EXPECT_EQ(0.0f, axis.rawValue) << axis.m_Name;
        }
        // Not even an "up" bit remains: held keys are dropped without being reported as released.
        for (int key = 0; key < kKeyCount; ++key)
            ASSERT_EQ((KeyBits{false, false, false}), Bits(key)) << key;
        EXPECT_EQ(0.0f, input->GetJoystickPosition(3, 2));
        EXPECT_EQ(Vector4f(0, 0, 0, 0), input->GetMouseDelta());
        EXPECT_EQ(Vector2f(10.0f, 20.0f), input->GetMousePosition());
    }
}

TEST_F(InputManagerStateTest, DefaultAxesFollowTheDefaultTable)
{
    // One default axis with its keys given by name, where an empty name means no key. The type is
    // 0 for keys and buttons, 1 for mouse movement and 2 for a joystick axis.
    struct Row
    {
        const char* name;
        int type;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        int axis;
        bool invert;
        float sensitivity, gravity, dead;
        bool snap;
    };
    // The order is part of what is checked. Among axes of one name the earlier wins a tie in
    // GetAxisRaw, and the key versions of Horizontal and Vertical come before the joystick ones.
    const Row rows[] = {
        {"Horizontal", 0, "right", "left", "d", "a", 0, false, 3, 3, 0.001f, true},
        {"Vertical", 0, "up", "down", "w", "s", 0, false, 3, 3, 0.001f, true},
        {"Fire1", 0, "left ctrl", "", "mouse 0", "", 0, false, 1000, 1000, 0.001f, false},
        {"Fire2", 0, "left alt", "", "mouse 1", "", 0, false, 1000, 1000, 0.001f, false},
        {"Fire3", 0, "left cmd", "", "mouse 2", "", 0, false, 1000, 1000, 0.001f, false},
        {"Jump", 0, "space", "", "", "", 0, false, 1000, 1000, 0.001f, false},
        {"Mouse X", 1, "", "", "", "", 0, false, 0.1f, 0, 0, false},
        {"Mouse Y", 1, "", "", "", "", 1, false, 0.1f, 0, 0, false},
        {"Mouse ScrollWheel", 1, "", "", "", "", 2, false, 0.1f, 0, 0, false},
        {"Horizontal", 2, "", "", "", "", 0, false, 1, 0, 0.19f, false},
        {"Vertical", 2, "", "", "", "", 1, true, 1, 0, 0.19f, false},
        {"Fire1", 0, "joystick button 0", "", "", "", 0, false, 1000, 1000, 0.001f, false},
        {"Fire2", 0, "joystick button 1", "", "", "", 0, false, 1000, 1000, 0.001f, false},
        {"Fire3", 0, "joystick button 2", "", "", "", 0, false, 1000, 1000, 0.001f, false},
        {"Jump", 0, "joystick button 3", "", "", "", 0, false, 1000, 1000, 0.001f, false},
        {"Submit", 0, "return", "", "joystick button 0", "", 0, false, 1000, 1000, 0.001f, false},
        {"Submit", 0, "enter", "", "space", "", 0, false, 1000, 1000, 0.001f, false},
        {"Cancel", 0, "escape", "", "joystick button 1", "", 0, false, 1000, 1000, 0.001f, false},
    };
    const InputAxes& axes = input->GetAxes();
    // Must stop the test on a mismatch, since the loop uses the axis count to index the rows.
    ASSERT_EQ(std::size(rows), axes.size());
    for (size_t i = 0; i < axes.size(); ++i)
    {
        const Row& row = rows[i];
        const InputAxis& axis = axes[i];
        EXPECT_EQ(row.name, axis.m_Name) << i;
        EXPECT_EQ(row.type, axis.type) << i;
        // KeyToString gives an empty string for code 0, which is what the rows hold for an
        // unassigned key.
        EXPECT_EQ(row.positive, KeyToString(axis.positiveButton)) << i;
        EXPECT_EQ(row.negative, KeyToString(axis.negativeButton)) << i;
        EXPECT_EQ(row.altPositive, KeyToString(axis.altPositiveButton)) << i;
        EXPECT_EQ(row.altNegative, KeyToString(axis.altNegativeButton)) << i;
        EXPECT_EQ(row.axis, axis.axis) << i;
        EXPECT_EQ(row.invert, axis.invert) << i;
        EXPECT_EQ(row.sensitivity, axis.sensitivity) << i;
        EXPECT_EQ(row.gravity, axis.gravity) << i;
        EXPECT_EQ(row.dead, axis.dead) << i;
        EXPECT_EQ(row.snap, axis.snap) << i;
        EXPECT_EQ(0, axis.joyNum) << i;
        EXPECT_EQ("", axis.descriptiveName) << i;
    }
}

TEST_F(InputManagerStateTest, GUIAxesAreAppendedToAnyList)
{
    InputAxes axes(1, InputAxis("Own"));
    AddGUIAxes(axes);
    // Three axes are added: two named Submit, as one axis holds only two positive keys and four
    // are wanted, and one named Cancel.
    ASSERT_EQ(4u, axes.size());
    EXPECT_EQ("Submit", axes[1].m_Name);
    EXPECT_EQ(StringToKey("return"), axes[1].positiveButton);
    EXPECT_EQ(StringToKey("space"), axes[2].altPositiveButton);
    EXPECT_EQ("Cancel", axes[3].m_Name);
    EXPECT_EQ(1000.0f, axes[3].sensitivity);
    EXPECT_EQ("Own", axes[0].m_Name);
    // The axis that was there first keeps its default sensitivity and does not take on the button
    // preset's 1000.
    EXPECT_EQ(0.1f, axes[0].sensitivity);
}

TEST_F(InputManagerStateTest, LoadedAxesReplaceTheDefaultsUnchangedAndResetRestoresThem)
{
    InputAxis only("Only");
    only.MakeButton(StringToKey("k"), 0);
    LoadAxes({only});
    ASSERT_EQ(1u, input->GetAxes().size());
    EXPECT_EQ("Only", Axis(0).m_Name);
    EXPECT_EQ(StringToKey("k"), Axis(0).positiveButton);
    // The GUI axes exist only when the loaded list holds them.
    Press("return");
    EXPECT_FALSE(input->GetButtonDown("Submit"));

    // Reset brings back the default axes but leaves the key state alone, unlike ResetInputAxes.
    // The press of "return" made above is therefore still "down" when Submit exists again at the
    // end.
    input->Reset();
    EXPECT_EQ(18u, input->GetAxes().size());
    EXPECT_EQ("Horizontal", Axis(0).m_Name);
    EXPECT_EQ("Cancel", Axis(17).m_Name);
    EXPECT_EQ("", input->GetCompositionString());
    EXPECT_TRUE(input->GetButtonDown("Submit"));
}

TEST_F(InputManagerStateTest, DefaultAxesRoundTripThroughTheSettings)
{
    MemoryBinaryWrite writer;
    input->Transfer(writer);
    int32_t count = 0;
    // The list starts with its number of axes as a 32-bit integer.
    std::memcpy(&count, writer.buffer.data(), 4);
    EXPECT_EQ(18, count);

    InputManager* loaded = NewObject<InputManager>();
    // A new manager already holds the default axes. Without clearing them, a read that did nothing
    // would pass.
    loaded->GetAxes().clear();
    MemoryBinaryRead reader(writer.buffer);
    loaded->Transfer(reader);
    EXPECT_EQ(writer.buffer.size(), reader.GetPosition());
    ASSERT_EQ(18u, loaded->GetAxes().size());
    MemoryBinaryWrite again;
    loaded->Transfer(again);
    // Comparing the bytes of a second write covers each stored field at once, including the key
    // names.
    EXPECT_EQ(writer.buffer, again.buffer);
}

TEST_F(InputManagerStateTest, BothManagersAreRegisteredAsGlobalManagers)
{
    for (auto [classID, name] : {std::pair{13, "InputManager"}, std::pair{5, "TimeManager"}})
    {
        const Object::RTTI* record = Object::ClassIDToRTTI(classID);
        // The record is dereferenced below, so a class that is not registered has to end the test
        // here.
        ASSERT_NE(nullptr, record) << name;
        EXPECT_EQ(name, record->className);
        EXPECT_EQ(GlobalGameManager::kClassID, Object::GetSuperClassID(classID)) << name;
        EXPECT_FALSE(record->isAbstract) << name;
    }
    // The context must hand out the very objects the fixture works with, since code that looks a
    // manager up there would otherwise see different state.
    EXPECT_EQ(input, &GetManagerFromContext(ManagerContext::kInputManager));
    EXPECT_EQ(time, &GetManagerFromContext(ManagerContext::kTimeManager));
}

TEST_F(InputManagerStateTest, AFrameInThePlayerLoopOrder)
{
    // Frames of 1/60 s: the axes ramp with the frame's delta, the fixed
    // steps in between see the fixed delta, and a press is "down" for the
    // one frame it happened in.
    Press("right");
    for (int frame = 1; frame <= 3; ++frame)
    {
        FakeClock::now += 1.0 / 60.0;
        // Time comes first because the axes ramp by the delta it computes; with the order reversed
        // they would use the previous frame's.
        time->Update();
        input->ProcessInput();
        EXPECT_NEAR(0.05f * frame, Axis(0).value, 1e-5f) << frame;
        // Runs each fixed step that is due in this frame. The guard ends the loop after 100 steps,
        // so a clock that never catches up fails the test instead of hanging it.
        for (int guard = 0; guard < 100 && time->StepFixedTime(); ++guard)
            EXPECT_EQ(0.02f, time->GetDeltaTime());
        // Once no fixed step is left, the delta is the frame's own again and no longer 0.02.
        EXPECT_NEAR(1.0f / 60.0f, time->GetDeltaTime(), 1e-6f);
        EXPECT_EQ(frame == 1, input->GetButtonDown("Horizontal")) << frame;
        input->InputEndFrame();
    }
}

TEST_F(InputManagerStateTest, ScriptSideValuesAreKept)
{
    // The first three values differ from the ones a new manager starts with (false, false and 0),
    // so a setter that stored nothing would be noticed.
    input->SetShouldQuit(true);
    input->SetTextFieldInput(true);
    input->SetIMECompositionMode(2);
    input->SetCompositionCursorPos(Vector2f(3.0f, 4.0f));
    EXPECT_TRUE(input->ShouldQuit());
    EXPECT_TRUE(input->GetTextFieldInput());
    EXPECT_EQ(2, input->GetIMECompositionMode());
    EXPECT_EQ(Vector2f(3.0f, 4.0f), input->GetCompositionCursorPos());
}
}  // namespace
