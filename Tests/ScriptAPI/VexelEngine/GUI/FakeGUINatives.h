// Stand-ins for the native side of the GUI script classes, registered
// under the members' full lookup strings (which the resolver prefers to
// the registered keys): style records with a fixed-pitch text measure
// (8 pixels a character, 20 a line), offsets, style states, events with a
// settable type, the OnGUI depth, control ids and the screen size. They
// make layout measuring deterministic and independent of fonts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"

namespace guitest
{
struct FakeOffset
{
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};

struct FakeState
{
    VexelEngine::Color textColor = VexelEngine::Color(0.0f, 0.0f, 0.0f, 1.0f);
};

struct FakeStyle
{
    std::string name;
    FakeState states[8];
    FakeOffset offsets[4];  // border, margin, padding, overflow
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    bool stretchWidth = false;
    bool stretchHeight = false;
    bool wordWrap = false;
    int32_t imagePosition = 0;
    float lineHeight = 20.0f;
};

struct FakeEvent
{
    int32_t type = VexelEngine::EventType_Ignore;
    VexelEngine::Vector2 mousePosition;
    VexelEngine::Vector2 delta;
};

// One draw as the stand-ins saw it.
struct FakeDraw
{
    std::string what;  // "style", "label", "button", "texture"
    VexelEngine::Rect position;
    std::string text;
    int32_t controlID = 0;
    VexelEngine::Rect sourceRect;
    VexelEngine::Color32 color;  // a texture's tint, a label's GUI colour
    void* style = nullptr;
};

// Installs the stand-ins once; later calls do nothing.
void InstallFakeGUINatives();

FakeStyle& Native(VexelEngine::GUIStyle& style);
FakeOffset& Native(VexelEngine::RectOffset& offset);

// The GUI state the stand-ins answer from.
struct FakeGUIState
{
    int32_t depth = 0;
    int32_t screenWidth = 320;
    int32_t screenHeight = 480;
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
    int32_t keyboardControl = 0;
    int32_t styleCount = 0;  // live style records
    int32_t offsetRecordsMade = 0;  // offset records ever made (every new group makes one)
    int32_t offsetCalls = 0;  // reads and writes of offset values, each one call
    int32_t offsetWrites = 0;  // of those, the writes
    int32_t styleSizingCalls = 0;  // reads of a style's stretch flags and fixed sizes
    bool mouseUsed = false;
    bool changed = false;
    VexelEngine::Color color = VexelEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    std::vector<FakeDraw> draws;
    // The clip offsets of the open groups (the root is not counted).
    std::vector<VexelEngine::Vector2> clipOffsets;
    std::string copyBuffer;
    vx::Ref<vx::ScriptObject> defaultSkin;
    int32_t textureWidth = 256, textureHeight = 128;
    int32_t textureSizeReads = 0;
    int32_t exitGUICalls = 0;
    // The font last given as the styles' default font, and how often.
    vx::Ref<vx::ScriptObject> defaultFont;
    int32_t defaultFontSets = 0;
    // Added to the y of every text cursor position (its x is 8 a character).
    float cursorY = 0.0f;
};
FakeGUIState& GUIState();

// Makes the master event current with the given type and pointer.
void SetCurrentEvent(VexelEngine::EventType type, VexelEngine::Vector2 mouse = VexelEngine::Vector2(0.0f, 0.0f));
FakeEvent& CurrentEvent();
}
