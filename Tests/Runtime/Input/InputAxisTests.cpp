// Input axes: button and analog key axes (sensitivity, gravity, snap, both
// directions, a press inside one frame), joystick axes (dead zone,
// stretching, clamping, inversion), mouse axes, the presets, and the
// serialized form with keys stored by name.
#include <gtest/gtest.h>

#include <cstring>

#include "Tests/Runtime/Input/InputTestSupport.h"

namespace
{
// At the analog keys' sensitivity and gravity of 3, one such frame moves an axis by 3/60 = 0.05,
// the step most ramp expectations below count in.
const double kFrame60 = 1.0 / 60.0;

// The axes under test are local objects outside the manager's own list, so each test has to update
// them itself. Keys, mouse and joystick state still come from the shared input manager.
class InputAxisTest : public InputManagerTest
{
protected:
    // One frame of the axis alone: time, update, end of frame.
    void UpdateAxis(InputAxis& axis, double realSeconds)
    {
        Frame(realSeconds);
        axis.Update();
        // Ending the frame must come after Update: it clears the press and release bits, and a key
        // tapped inside one frame would otherwise be lost to the axis.
        input->InputEndFrame();
    }

    InputAxis AnalogKeys()
    {
        InputAxis axis("Steer");
        // The order is positive, negative, alternative positive, alternative negative.
        axis.MakeAnalogKey(StringToKey("right"), StringToKey("left"), StringToKey("d"), StringToKey("a"));
        return axis;
    }
};

TEST_F(InputAxisTest, ButtonAxisIsFullOnTheFirstPressedFrameAndZeroOnTheFirstReleasedFrame)
{
    InputAxis axis("Shoot");
    axis.MakeButton(StringToKey("space"), StringToKey("mouse 0"));
    // The button preset's sensitivity and gravity are 1000, so even a 2 ms frame allows a step of
    // 0.002 x 1000 = 2. That covers the whole range from 0 to 1, and the value is full or zero
    // after one update at either frame length.
    for (double frame : {0.002, 0.1})
    {
        Press("space");
        UpdateAxis(axis, frame);
        EXPECT_EQ(1.0f, axis.value) << frame;
        EXPECT_EQ(1.0f, axis.rawValue) << frame;
        Release("space");
        UpdateAxis(axis, frame);
        EXPECT_EQ(0.0f, axis.value) << frame;
        EXPECT_EQ(0.0f, axis.rawValue) << frame;
    }
    // The alternative key drives it the same way.
    Press("mouse 0");
    UpdateAxis(axis, 0.01);
    EXPECT_EQ(1.0f, axis.value);
}

TEST_F(InputAxisTest, AnalogKeyAxisRampsAtItsSensitivityAndSnapsWhenTurned)
{
    InputAxis axis = AnalogKeys();
    Press("right");
    // Full deflection takes 1 / 0.05 = 20 frames. The last five check that the value stays clamped
    // at 1 while the key is held.
    for (int frame = 1; frame <= 25; ++frame)
    {
        UpdateAxis(axis, kFrame60);
        EXPECT_NEAR(std::min(0.05f * frame, 1.0f), axis.value, 1e-5f) << frame;
        EXPECT_EQ(1.0f, axis.rawValue);
    }
    EXPECT_EQ(1.0f, axis.value);

    // Back to 0.5 by gravity, then turn: the value snaps to 0 in that frame
    // and falls from 0 from the next frame on.
    Release("right");
    // Ten frames of gravity take off 10 x 0.05 = 0.5 from the full value.
    for (int frame = 0; frame < 10; ++frame)
        UpdateAxis(axis, kFrame60);
    ASSERT_NEAR(0.5f, axis.value, 1e-5f);
    Press("left");
    UpdateAxis(axis, kFrame60);
    EXPECT_EQ(0.0f, axis.value);
    EXPECT_EQ(-1.0f, axis.rawValue);
    UpdateAxis(axis, kFrame60);
    EXPECT_NEAR(-0.05f, axis.value, 1e-6f);
    UpdateAxis(axis, kFrame60);
    EXPECT_NEAR(-0.1f, axis.value, 1e-6f);
}

// The frame that starts at -0.03 gains only 0.05 and lands on 0.02. Gravity adds its share only
// while the value is still negative after the sensitivity step, so it gives no extra push across
// zero.
TEST_F(InputAxisTest, WithoutSnapReturningFromTheOppositeSideUsesSensitivityAndGravity)
{
    InputAxis axis = AnalogKeys();
    axis.snap = false;
    axis.value = -0.33f;
    Press("d");
    // dt x (3 + 3) = 0.1 per frame while negative, then dt x 3 = 0.05.
    for (float expected : {-0.23f, -0.13f, -0.03f, 0.02f, 0.07f})
    {
        UpdateAxis(axis, kFrame60);
        EXPECT_NEAR(expected, axis.value, 1e-5f);
    }
}

// Opposite keys cancel to a raw value of 0, but that is not the same as no key: gravity does not
// pull the value back while both are down. One key is a main one and the other an alternative, so
// the two sets are weighed together.
TEST_F(InputAxisTest, HoldingBothDirectionsFreezesTheValue)
{
    InputAxis axis = AnalogKeys();
    Press("right");
    UpdateAxis(axis, kFrame60);
    UpdateAxis(axis, kFrame60);
    const float held = axis.value;
    Press("a");
    for (int frame = 0; frame < 3; ++frame)
    {
        UpdateAxis(axis, kFrame60);
        // Exact equality is meant here: the value must not be touched at all, not merely stay
        // close.
        EXPECT_EQ(held, axis.value);
        EXPECT_EQ(0.0f, axis.rawValue);
    }
}

// The axis looks at the frame's press bit as well as the held state. The key is already up when
// Update runs, yet the first update gives 1. The end of that frame clears the bit, so the second
// gives 0.
TEST_F(InputAxisTest, KeyPressedAndReleasedBetweenTwoUpdatesCountsAsPressed)
{
    InputAxis axis("Shoot");
    axis.MakeButton(StringToKey("space"), 0);
    Press("space");
    Release("space");
    UpdateAxis(axis, 0.01);
    EXPECT_EQ(1.0f, axis.value);
    UpdateAxis(axis, 0.01);
    EXPECT_EQ(0.0f, axis.value);
}

TEST_F(InputAxisTest, ReleasedKeyAxisFallsBackAtGravityWithoutCrossingZero)
{
    InputAxis axis("Slow");
    axis.MakeAnalogKey(StringToKey("up"), StringToKey("down"), 0, 0);
    axis.gravity = 1.0f;
    axis.value = 0.04f;
    // The step is 1 x 0.025. From 0.04 it leaves 0.015, and the next one would reach -0.01, so the
    // value stops at 0 instead. The negative half mirrors this.
    UpdateAxis(axis, 0.025);
    EXPECT_NEAR(0.015f, axis.value, 1e-6f);
    UpdateAxis(axis, 0.025);
    EXPECT_EQ(0.0f, axis.value);

    axis.value = -0.04f;
    UpdateAxis(axis, 0.025);
    EXPECT_NEAR(-0.015f, axis.value, 1e-6f);
    UpdateAxis(axis, 0.025);
    EXPECT_EQ(0.0f, axis.value);
}

TEST_F(InputAxisTest, DoGravityMovesTowardZeroAndNeverPastIt)
{
    struct Case
    {
        float gravity, value, dt, expected;
    };
    // With gravity 2 and 0.1 s the step is 0.2: 0.5 becomes 0.3, while 0.1 is closer to zero than
    // one step and ends at exactly 0. Zero gravity leaves the value where it is.
    for (const Case& c : {Case{2.0f, 0.5f, 0.1f, 0.3f}, Case{2.0f, -0.5f, 0.1f, -0.3f}, Case{2.0f, 0.1f, 0.1f, 0.0f},
                          Case{2.0f, -0.1f, 0.1f, 0.0f}, Case{2.0f, 0.0f, 0.1f, 0.0f}, Case{0.0f, 0.5f, 0.1f, 0.5f}})
    {
        InputAxis axis;
        axis.gravity = c.gravity;
        axis.value = c.value;
        // The time step is passed in, so no clock frame is needed here.
        axis.DoGravity(c.dt);
        EXPECT_NEAR(c.expected, axis.value, 1e-6f) << c.gravity << " " << c.value;
    }
}

TEST_F(InputAxisTest, JoystickAxisAppliesTheDeadZoneAndStretchesTheRest)
{
    struct Case
    {
        float position, expected;
    };
    InputAxis axis("Stick");
    axis.MakeJoystick(3);
    axis.joyNum = 2;
    // The preset's dead zone is 0.19, and what lies beyond it is stretched to the full range:
    // (0.595 - 0.19) / (1 - 0.19) = 0.5. The edge value 0.19 itself still gives 0, and positions
    // beyond 1 are clamped with their sign kept.
    for (const Case& c : {Case{0.1f, 0.0f}, Case{-0.18f, 0.0f}, Case{0.19f, 0.0f}, Case{0.595f, 0.5f},
                          Case{-0.595f, -0.5f}, Case{1.0f, 1.0f}, Case{1.2f, 1.0f}, Case{-1.5f, -1.0f}})
    {
        input->SetJoystickPosition(2, 3, c.position);
        UpdateAxis(axis, 0.01);
        EXPECT_NEAR(c.expected, axis.value, 1e-6f) << c.position;
        // The raw value is the position as stored, without dead zone, stretching or clamping.
        EXPECT_EQ(c.position, axis.rawValue) << c.position;
    }
}

// 0.2975 x 2 = 0.595, which the dead zone turns into 0.5. Applying the dead zone first would give
// about 0.27, so the result fixes the order.
TEST_F(InputAxisTest, JoystickSensitivityScalesBeforeTheDeadZone)
{
    InputAxis axis("Stick");
    axis.MakeJoystick(0);
    axis.joyNum = 1;
    axis.sensitivity = 2.0f;
    input->SetJoystickPosition(1, 0, 0.2975f);
    UpdateAxis(axis, 0.01);
    EXPECT_NEAR(0.5f, axis.value, 1e-6f);
    EXPECT_EQ(0.2975f, axis.rawValue);
}

TEST_F(InputAxisTest, InvertedJoystickAxisNegatesValueAndRawValueEveryFrame)
{
    InputAxis axis("Stick");
    axis.MakeJoystick(1);
    axis.joyNum = 1;
    axis.invert = true;
    input->SetJoystickPosition(1, 1, 0.595f);
    // The second frame matters: the result must be computed afresh from the position, since
    // negating the previous value again would flip the sign every frame.
    for (int frame = 0; frame < 2; ++frame)
    {
        UpdateAxis(axis, 0.01);
        EXPECT_NEAR(-0.5f, axis.value, 1e-6f);
        EXPECT_EQ(-0.595f, axis.rawValue);
    }
}

TEST_F(InputAxisTest, InvertedKeyAxisRampsTheOtherWay)
{
    InputAxis axis = AnalogKeys();
    axis.invert = true;
    Press("right");
    UpdateAxis(axis, kFrame60);
    EXPECT_NEAR(-0.05f, axis.value, 1e-6f);
    EXPECT_EQ(-1.0f, axis.rawValue);
    // The ramp has to go on from the inverted -0.05 to -0.1. An update that took the stored value
    // for an uninverted one would not arrive there.
    UpdateAxis(axis, kFrame60);
    EXPECT_NEAR(-0.1f, axis.value, 1e-6f);
}

TEST_F(InputAxisTest, MouseAxisScalesTheChosenMouseComponent)
{
    struct Case
    {
        int axis;
        float expectedRaw;
    };
    // Delta x 30, delta y 40, scroll x 50, scroll y 60.
    for (const Case& c : {Case{0, 30.0f}, Case{1, 40.0f}, Case{2, 60.0f}, Case{3, 50.0f}, Case{7, 60.0f}})
    {
        InputAxis axis("Look");
        axis.MakeMouse(c.axis);
        input->SetMouseDelta(Vector4f(30.0f, 40.0f, 50.0f, 60.0f));
        Frame(0.01);
        axis.Update();
        EXPECT_EQ(c.expectedRaw, axis.rawValue) << c.axis;
        EXPECT_FLOAT_EQ(c.expectedRaw * 0.1f, axis.value) << c.axis;
        // For a mouse axis GetValueRaw gives the value scaled by sensitivity, not the rawValue
        // field.
        EXPECT_EQ(axis.value, axis.GetValueRaw()) << c.axis;
    }
}

TEST_F(InputAxisTest, GetValueRawIsTheDirectionForKeyAxesAndTheValueOtherwise)
{
    InputAxis keys = AnalogKeys();
    Press("right");
    UpdateAxis(keys, kFrame60);
    // After one frame the value has only ramped to 0.05, while the direction is already 1.
    EXPECT_EQ(1.0f, keys.GetValueRaw());
    EXPECT_NE(keys.value, keys.GetValueRaw());
}

TEST_F(InputAxisTest, PresetsSetTheirFieldsAndKeepTheRest)
{
    InputAxis analog("A");
    // These are set before the preset is applied, to show that the analog key preset leaves the
    // dead zone and inversion alone.
    analog.dead = 0.3f;
    analog.invert = true;
    analog.MakeAnalogKey(1, 2, 3, 4);
    EXPECT_EQ("A", analog.m_Name);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), (std::vector<int>{analog.positiveButton, analog.negativeButton,
                                                                analog.altPositiveButton, analog.altNegativeButton}));
    EXPECT_EQ(InputAxis::kKeyOrButton, analog.type);
    EXPECT_EQ(3.0f, analog.sensitivity);
    EXPECT_EQ(3.0f, analog.gravity);
    EXPECT_TRUE(analog.snap);
    EXPECT_EQ(0.3f, analog.dead);
    EXPECT_TRUE(analog.invert);

    InputAxis button;
    // Filling all four keys first shows that the button preset clears both negative ones rather
    // than leaving them.
    button.MakeAnalogKey(1, 2, 3, 4);
    button.MakeButton(5, 6);
    EXPECT_EQ((std::vector<int>{5, 0, 6, 0}), (std::vector<int>{button.positiveButton, button.negativeButton,
                                                               button.altPositiveButton, button.altNegativeButton}));
    EXPECT_EQ(1000.0f, button.sensitivity);
    EXPECT_EQ(1000.0f, button.gravity);
    EXPECT_FALSE(button.snap);

    InputAxis mouse;
    mouse.MakeMouse(2);
    EXPECT_EQ(InputAxis::kMouseMovement, mouse.type);
    EXPECT_EQ(2, mouse.axis);
    EXPECT_EQ(0.0f, mouse.dead);
    EXPECT_EQ(0.1f, mouse.sensitivity);

    InputAxis joystick;
    // Unlike the analog key preset, the joystick preset overwrites inversion along with gravity
    // and snap, so an axis to be inverted must be set so after MakeJoystick.
    joystick.gravity = 5.0f;
    joystick.snap = true;
    joystick.invert = true;
    joystick.MakeJoystick(4);
    EXPECT_EQ(InputAxis::kJoystickAxis, joystick.type);
    EXPECT_EQ(4, joystick.axis);
    EXPECT_EQ(0.0f, joystick.gravity);
    EXPECT_EQ(0.19f, joystick.dead);
    EXPECT_EQ(1.0f, joystick.sensitivity);
    EXPECT_FALSE(joystick.snap);
    EXPECT_FALSE(joystick.invert);

    const InputAxis fresh;
    EXPECT_EQ(0.001f, fresh.dead);
    EXPECT_EQ(0.1f, fresh.sensitivity);
    EXPECT_EQ(0.0f, fresh.gravity);
    EXPECT_EQ(0, fresh.joyNum);
}

// Reads an int32-counted string and its padding.
std::string ReadString(const std::vector<uint8_t>& bytes, size_t& position)
{
    int32_t length = 0;
    std::memcpy(&length, bytes.data() + position, 4);
    position += 4;
    std::string text(reinterpret_cast<const char*>(bytes.data() + position), length);
    // Strings are padded to a multiple of four bytes. "Fire1" at offset 0 has its text at 4 to 8,
    // and (4 + 5 + 3) rounded down to a multiple of 4 is 12. An empty string takes up just its
    // count.
    position = (position + length + 3) & ~size_t(3);
    return text;
}

TEST_F(InputAxisTest, SerializedFormStoresKeysByNameInItsFieldOrder)
{
    InputAxis axis("Fire1");
    axis.descriptiveName = "shoot";
    axis.MakeButton(StringToKey("left ctrl"), StringToKey("mouse 0"));
    // This has to follow MakeButton, which resets the negative key to 0.
    axis.negativeButton = StringToKey("joystick 3 button 7");
    axis.dead = 0.25f;
    axis.invert = true;
    axis.axis = 6;
    axis.joyNum = 4;
    MemoryBinaryWrite writer;
    axis.Transfer(writer);

    size_t position = 0;
    const std::vector<uint8_t>& bytes = writer.buffer;
    EXPECT_EQ("Fire1", ReadString(bytes, position));
    EXPECT_EQ("shoot", ReadString(bytes, position));
    EXPECT_EQ("", ReadString(bytes, position));
    // The negative key comes before the positive one, and the alternatives follow in the same
    // order.
    EXPECT_EQ("joystick 3 button 7", ReadString(bytes, position));
    EXPECT_EQ("left ctrl", ReadString(bytes, position));
    EXPECT_EQ("", ReadString(bytes, position));
    EXPECT_EQ("mouse 0", ReadString(bytes, position));
    float floats[3];
    std::memcpy(floats, bytes.data() + position, sizeof(floats));
    position += sizeof(floats);
    EXPECT_EQ(1000.0f, floats[0]);
    EXPECT_EQ(0.25f, floats[1]);
    EXPECT_EQ(1000.0f, floats[2]);
    EXPECT_EQ(0, bytes[position]);      // snap
    EXPECT_EQ(1, bytes[position + 1]);  // invert
    // The two flags take one byte each, and two bytes of padding bring the integers back to a
    // multiple of four.
    position += 4;
    int32_t ints[3];
    // Exactly three integers must be left. This guards the copy below and shows that nothing
    // follows them.
    ASSERT_EQ(position + sizeof(ints), bytes.size());
    std::memcpy(ints, bytes.data() + position, sizeof(ints));
    // The integers are the type (0 for a key or button axis), the axis index and the joystick
    // number.
    EXPECT_EQ(0, ints[0]);
    EXPECT_EQ(6, ints[1]);
    EXPECT_EQ(4, ints[2]);

    InputAxis copy;
    MemoryBinaryRead reader(bytes);
    copy.Transfer(reader);
    // Reading must use up every byte written, or the next axis in a list would start at the wrong
    // place.
    EXPECT_EQ(bytes.size(), reader.GetPosition());
    EXPECT_EQ("Fire1", copy.m_Name);
    EXPECT_EQ("shoot", copy.descriptiveName);
    EXPECT_EQ(397, copy.negativeButton);
    EXPECT_EQ(StringToKey("left ctrl"), copy.positiveButton);
    EXPECT_EQ(323, copy.altPositiveButton);
    EXPECT_EQ(0.25f, copy.dead);
    EXPECT_TRUE(copy.invert);
    EXPECT_EQ(4, copy.joyNum);
}

TEST_F(InputAxisTest, KeyWithoutANameIsWrittenEmptyAndReadsBackAsNoKey)
{
    InputAxis axis("Odd");
    // Neither code has a name; 600 also lies beyond the key table, which ends at 569.
    axis.MakeButton(37, 600);
    MemoryBinaryWrite writer;
    axis.Transfer(writer);
    size_t position = 0;
    // Four strings come before the positive key: the axis name, the two descriptive ones and the
    // negative key.
    ReadString(writer.buffer, position);
    ReadString(writer.buffer, position);
    ReadString(writer.buffer, position);
    ReadString(writer.buffer, position);
    EXPECT_EQ("", ReadString(writer.buffer, position));

    InputAxis copy;
    // The copy starts with keys assigned, so the zeros below must come from reading the empty
    // names and not from the axis's initial state.
    copy.MakeButton(5, 6);
    MemoryBinaryRead reader(writer.buffer);
    copy.Transfer(reader);
    EXPECT_EQ(0, copy.positiveButton);
    EXPECT_EQ(0, copy.altPositiveButton);
}
}  // namespace
