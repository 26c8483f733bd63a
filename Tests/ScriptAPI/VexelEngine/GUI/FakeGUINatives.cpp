// The GUI natives' stand-ins.
#include "FakeGUINatives.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"

namespace guitest
{
namespace
{
// The script object whose native pointer leads to its fake record. An Init function allocates the
// record and stores it with SetPtr, the members reach it through Record, and the matching Cleanup
// deletes it.
typedef ScriptingObjectWithIntPtrField<void> Self;
using VexelEngine::Rect;
using VexelEngine::Vector2;

// The cast is unchecked: T has to be the type that the wrapper's own Init allocated, and the
// record exists only between Init and Cleanup.
template <class T>
T& Record(const Self& self)
{
    return *static_cast<T*>(self.GetPtr());
}

// Content that does not cast to a GUIContent gives an empty string, so a draw without content is
// still recorded.
std::string TextOf(const ScriptingObjectPtr& content)
{
    auto* c = vx::CastSelf<VexelEngine::GUIContent>(content.Get());
    if (c == nullptr)
        return std::string();
    // Plain ASCII copies unit by unit: every recorded draw takes its text,
    // and the general conversion first reserves four bytes a unit.
    const std::u16string_view units = c->m_Text.View();
    for (const char16_t unit : units)
        if (unit >= 0x80)
            return c->m_Text.ToUTF8();
    // Every unit is below 0x80 by now, so narrowing each one to a char loses nothing. A single
    // higher unit would have sent the whole text through the general conversion.
    return std::string(units.begin(), units.end());
}

// The UTF-8 length of the content's text, counted on its UTF-16 units: the
// measure runs for every control of every Layout event, where making the
// UTF-8 text each time cost more than the rest of the stand-in.
size_t UTF8LengthOf(const ScriptingObjectPtr& content)
{
    auto* c = vx::CastSelf<VexelEngine::GUIContent>(content.Get());
    if (c == nullptr)
        return 0;
    const std::u16string_view units = c->m_Text.View();
    // The count has to equal TextOf(content).size(), which CalcMinMaxWidth measures with, or
    // CalcSize would give the same text another width. For example a, U+00E9, U+20AC and U+1F600
    // count 1 + 2 + 3 + 4 = 10.
    size_t bytes = 0;
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char16_t unit = units[i];
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                 units[i + 1] < 0xE000)
        {
            // A surrogate pair is one four-byte character.
            bytes += 4;
            // Steps over the low half of the pair, which would otherwise be counted again as a
            // lone surrogate and add three bytes.
            ++i;
        }
        else
            bytes += 3;  // a lone surrogate is written in its three-byte form
    }
    return bytes;
}

// Splits on whitespace and merges runs of it. A newline is a separator like a space, so it does
// not force a new line in Lines.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Lines of a greedy word wrap at the width (characters of 8 pixels).
int Lines(const std::string& text, float width)
{
    const std::vector<std::string> words = Words(text);
    // Empty or blank text still takes up one line, so a control without text keeps its line
    // height.
    if (words.empty())
        return 1;
    int lines = 1;
    float used = 0.0f;
    for (const std::string& word : words)
    {
        const float w = 8.0f * float(word.size());
        // A used width of 0 means that the line has no word yet, so no space is added and the word
        // stays however wide it is. At width 40, "aa bbb c" runs: aa uses 16; bbb would need 16 +
        // 8 + 24 = 48 and starts line two with 24; c needs 24 + 8 + 8 = 40, which still fits. The
        // result is 2.
        const float need = used == 0.0f ? w : used + 8.0f + w;
        if (used != 0.0f && need > width)
        {
            ++lines;
            used = w;
        }
        else
            used = need;
    }
    return lines;
}

// styleCount goes up here and down in StyleCleanup, so it is the number of style records alive,
// and a test can see whether styles are released.
void StyleInit(Self self)
{
    self.SetPtr(new FakeStyle());
    ++GUIState().styleCount;
}
void StyleCleanup(Self self)
{
    // The wrapper's pointer is not reset, so no member may use this record afterwards.
    delete static_cast<FakeStyle*>(self.GetPtr());
    --GUIState().styleCount;
}
// The address points into the style's own array: the style owns it, it must not be deleted on its
// own, and it ends with the style. The index is not checked.
void* StateAt(Self self, int32_t index) { return &Record<FakeStyle>(self).states[index]; }
void* OffsetAt(Self self, int32_t index) { return &Record<FakeStyle>(self).offsets[index]; }
void AssignOffset(Self self, int32_t index, void* source)
{
    // The values are copied, so the style keeps its own offset and the source can change or be
    // released later without affecting it.
    Record<FakeStyle>(self).offsets[index] = *static_cast<FakeOffset*>(source);
}
ScriptingStringPtr GetName(Self self) { return vx::String(Record<FakeStyle>(self).name).Object(); }
void SetName(Self self, ICallString name) { Record<FakeStyle>(self).name = name.AsUTF8(); }
int32_t GetImagePosition(Self self) { return Record<FakeStyle>(self).imagePosition; }
// Alignment is dropped, as no measure or recorded draw here depends on it.
void SetAlignment(Self, int32_t) {}
bool GetWordWrap(Self self) { return Record<FakeStyle>(self).wordWrap; }
void SetWordWrap(Self self, bool value) { Record<FakeStyle>(self).wordWrap = value; }
float GetFixedWidth(Self self)
{
    // Four getters share this counter: fixed width, fixed height and the two stretch flags. The
    // setters and the Calc functions leave it alone, so it shows how often script code crosses
    // into the native side for sizing values.
    ++GUIState().styleSizingCalls;
    return Record<FakeStyle>(self).fixedWidth;
}
float GetFixedHeight(Self self)
{
    ++GUIState().styleSizingCalls;
    return Record<FakeStyle>(self).fixedHeight;
}
void SetFixedHeight(Self self, float value) { Record<FakeStyle>(self).fixedHeight = value; }
bool GetStretchWidth(Self self)
{
    ++GUIState().styleSizingCalls;
    return Record<FakeStyle>(self).stretchWidth;
}
void SetStretchWidth(Self self, bool value) { Record<FakeStyle>(self).stretchWidth = value; }
bool GetStretchHeight(Self self)
{
    ++GUIState().styleSizingCalls;
    return Record<FakeStyle>(self).stretchHeight;
}
void SetStretchHeight(Self self, bool value) { Record<FakeStyle>(self).stretchHeight = value; }
ScriptingObjectPtr GetFont(Self) { return nullptr; }
// The script passes the style's native pointer itself here rather than the object, so the argument
// is the record and is cast directly. The Calc functions below work the same way.
float LineHeight(void* style) { return static_cast<FakeStyle*>(style)->lineHeight; }

// A fixed dimension other than 0 wins and padding is not added to it. Otherwise each UTF-8 byte is
// 8 pixels wide: "Play" with 6 pixels of padding on either side measures 32 + 12 = 44. The height
// is one line plus padding, without any wrapping.
void CalcSize(void* record, ScriptingObjectPtr content, Vector2& size)
{
    const FakeStyle& style = *static_cast<FakeStyle*>(record);
    const FakeOffset& pad = style.offsets[2];
    size.x = style.fixedWidth != 0.0f ? style.fixedWidth
                                      : 8.0f * float(UTF8LengthOf(content)) + float(pad.left + pad.right);
    size.y = style.fixedHeight != 0.0f ? style.fixedHeight : style.lineHeight + float(pad.top + pad.bottom);
}
float CalcHeight(void* record, ScriptingObjectPtr content, float width)
{
    const FakeStyle& style = *static_cast<FakeStyle*>(record);
    const FakeOffset& pad = style.offsets[2];
    // The text wraps inside the padding. With width 50 and 5 pixels on each side, "aa bbb c" wraps
    // at 40 into two lines, so a line height of 16 gives 32 plus the vertical padding. Neither the
    // fixed height nor the wordWrap flag is consulted.
    const float inner = width - float(pad.left + pad.right);
    return style.lineHeight * float(Lines(TextOf(content), inner)) + float(pad.top + pad.bottom);
}
void CalcMinMaxWidth(void* record, ScriptingObjectPtr content, float& minWidth, float& maxWidth)
{
    const FakeStyle& style = *static_cast<FakeStyle*>(record);
    const FakeOffset& pad = style.offsets[2];
    // The minimum is the longest single word, the maximum the whole text on one line. "New Game"
    // gives 8 * 4 = 32 and 8 * 8 = 64, each plus the horizontal padding. The fixed width plays no
    // part.
    size_t longest = 0;
    for (const std::string& word : Words(TextOf(content)))
        longest = std::max(longest, word.size());
    minWidth = 8.0f * float(longest) + float(pad.left + pad.right);
    maxWidth = 8.0f * float(TextOf(content).size()) + float(pad.left + pad.right);
}

void StateInit(Self self) { self.SetPtr(new FakeState()); }
void StateCleanup(Self self) { delete static_cast<FakeState*>(self.GetPtr()); }
ScriptingObjectPtr StateBackground(Self) { return nullptr; }
// Accepted and dropped: StateBackground goes on answering null.
void StateSetBackground(Self, ScriptingObjectPtr) {}
void StateSetTextColor(Self self, VexelEngine::Color& color) { Record<FakeState>(self).textColor = color; }

void OffsetInit(Self self)
{
    self.SetPtr(new FakeOffset());
    // Counts records ever made and is not lowered by OffsetCleanup, unlike styleCount. The offsets
    // held inside a FakeStyle do not pass through here and are not counted.
    ++GUIState().offsetRecordsMade;
}
void OffsetCleanup(Self self) { delete static_cast<FakeOffset*>(self.GetPtr()); }
// Every property access goes through this function, so offsetCalls counts the crossings into
// native code.
FakeOffset& CalledOffset(Self self)
{
    ++GUIState().offsetCalls;
    return Record<FakeOffset>(self);
}
int32_t GetLeft(Self self) { return CalledOffset(self).left; }
int32_t GetRight(Self self) { return CalledOffset(self).right; }
int32_t GetTop(Self self) { return CalledOffset(self).top; }
int32_t GetBottom(Self self) { return CalledOffset(self).bottom; }
// A write counts twice, once as a write and once as a call; reads alone are offsetCalls less
// offsetWrites.
FakeOffset& WrittenOffset(Self self)
{
    ++GUIState().offsetWrites;
    return CalledOffset(self);
}
void SetLeft(Self self, int32_t v) { WrittenOffset(self).left = v; }
void SetRight(Self self, int32_t v) { WrittenOffset(self).right = v; }
void SetTop(Self self, int32_t v) { WrittenOffset(self).top = v; }
void SetBottom(Self self, int32_t v) { WrittenOffset(self).bottom = v; }
int32_t GetHorizontal(Self self)
{
    // The sum costs one counted call, where reading left and right separately would cost two.
    const FakeOffset& offset = CalledOffset(self);
    return offset.left + offset.right;
}
int32_t GetVertical(Self self)
{
    const FakeOffset& offset = CalledOffset(self);
    return offset.top + offset.bottom;
}
Rect Remove(Self self, Rect& r)
{
    // Uses Record, so this call is not counted. A rect at (10, 20) of 100 x 50 with left 3, right
    // 5, top 2 and bottom 4 becomes (13, 22) of 92 x 44. Offsets larger than the rect give a
    // negative size, which is not clamped.
    const FakeOffset& o = Record<FakeOffset>(self);
    return Rect(r.x() + float(o.left), r.y() + float(o.top), r.width() - float(o.left) - float(o.right),
                r.height() - float(o.top) - float(o.bottom));
}

void EventInit(Self self) { self.SetPtr(new FakeEvent()); }
void EventCleanup(Self self) { delete static_cast<FakeEvent*>(self.GetPtr()); }
// Serves both get_type and get_rawType, so after EventUse both answer Used.
int32_t EventType(Self self) { return Record<FakeEvent>(self).type; }
void EventUse(Self self) { Record<FakeEvent>(self).type = VexelEngine::EventType_Used; }
// Nothing is taken from a native event; tests fill the current event's record through
// SetCurrentEvent.
void SetNativeEvent(void*) {}
void EventMouse(Self self, Vector2& value) { value = Record<FakeEvent>(self).mousePosition; }
void EventDelta(Self self, Vector2& value) { value = Record<FakeEvent>(self).delta; }
int32_t EventZero(Self) { return 0; }
ScriptingStringPtr EventCommand(Self) { return vx::String("").Object(); }
// The control ID is ignored: each control sees the event's plain type, whichever control is hot.
int32_t EventTypeFor(Self self, int32_t) { return Record<FakeEvent>(self).type; }

// Nothing is painted. Each draw is appended to GUIState().draws in call order, with the native
// style pointer kept so that a test can tell which style was used.
void Draw2(void* style, Rect& position, ScriptingObjectPtr content, int32_t id, bool)
{
    GUIState().draws.push_back(FakeDraw{"style", position, TextOf(content), id, {}, {}, style});
}
void DrawFlags(ScriptingObjectPtr content, VexelEngine::Internal_DrawArguments& arguments)
{
    // The target field holds the style's native pointer as an integer; casting it back makes the
    // entry comparable with those of Draw2. These arguments are recorded without a control ID, so
    // the entry has 0.
    GUIState().draws.push_back(FakeDraw{"style", arguments.position, TextOf(content), 0, {}, {},
                                        reinterpret_cast<void*>(arguments.target)});
}
void CursorPosition(void*, Rect&, ScriptingObjectPtr content, int32_t index, Vector2& value)
{
    (void)content;
    // The position depends on the index alone, 8 pixels a character, so index 3 is at x = 24. Rect
    // and padding are ignored, and a test chooses y through cursorY.
    value = Vector2(8.0f * float(index), GUIState().cursorY);
}
void DoLabel(Rect& position, ScriptingObjectPtr content, void* style)
{
    // The depth is tested first, so outside a GUI call the current event is not asked for at all.
    if (GUIState().depth > 0 && VexelEngine::Event::CurrentType() == VexelEngine::EventType_Repaint)
        // A label is painted in the GUI colour of the moment.
        GUIState().draws.push_back(
            FakeDraw{"label", position, TextOf(content), 0, {}, VexelEngine::Color32(GUIState().color), style});
}
// The native button's rules: claim on a press inside, click on the release
// inside while hot.
bool DoButton(Rect& position, ScriptingObjectPtr content, void* style)
{
    // The ID is taken before the event type is looked at, for every event. Controls called in the
    // same order from the same starting count therefore get the same IDs, which lets the release
    // find the button that was pressed. Taking it in some cases only would shift the IDs of all
    // later controls.
    const int32_t id = GUIState().nextControlID++;
    FakeEvent& event = CurrentEvent();
    switch (event.type)
    {
    case VexelEngine::EventType_MouseDown:
        if (position.Contains(event.mousePosition))
        {
            GUIState().hotControl = id;
            // The event is a reference to the current record, so marking it used keeps controls
            // called later from claiming the same press.
            event.type = VexelEngine::EventType_Used;
        }
        return false;
    case VexelEngine::EventType_MouseUp:
        // The press was claimed by another control or by none; the event is left unused for its
        // owner.
        if (GUIState().hotControl != id)
            return false;
        // The hot control is given up before the position test, so a release outside ends the
        // press without counting as a click.
        GUIState().hotControl = 0;
        event.type = VexelEngine::EventType_Used;
        if (!position.Contains(event.mousePosition))
            return false;
        // Set only for a completed click, not for the press or for a release outside.
        GUIState().changed = true;
        return true;
    case VexelEngine::EventType_Repaint:
        GUIState().draws.push_back(FakeDraw{"button", position, TextOf(content), id, {}, {}, style});
        return false;
    default:
        return false;
    }
}
void SetDefaultFont(ScriptingObjectPtr font)
{
    // The reference keeps the font alive while it is the default. The counter below rises on every
    // call, even when the same font is set again.
    GUIState().defaultFont = vx::Ref<vx::ScriptObject>(font.Get());
    ++GUIState().defaultFontSets;
}
// Every object answers this one name, whichever object is asked.
ScriptingStringPtr ObjectName(ScriptingObjectPtr) { return vx::String("GameSkin").Object(); }
// Engine objects of these tests have no native object: an instance id
// makes a wrapper live.
bool LiveByInstanceID(const vx::ScriptWrapper& wrapper) { return wrapper.m_VexelRuntimeReferenceData.instanceID > 0; }
void GetColor(VexelEngine::Color& color) { color = GUIState().color; }
void SetColor(VexelEngine::Color& color) { GUIState().color = color; }
// Takes both the background and the content colour and drops them; only the main GUI colour is
// kept and shows up in recorded draws.
void SetOtherColor(VexelEngine::Color&) {}
ScriptingObjectPtr Material() { return nullptr; }
int32_t TextureWidth(ScriptingObjectPtr)
{
    // Only the width read is counted, so a caller that reads width and height adds one, not two.
    ++GUIState().textureSizeReads;
    return GUIState().textureWidth;
}
int32_t TextureHeight(ScriptingObjectPtr) { return GUIState().textureHeight; }
void DrawTexture(VexelEngine::InternalDrawTextureArguments& arguments)
{
    GUIState().draws.push_back(
        FakeDraw{"texture", arguments.screenRect, "", 0, arguments.sourceRect, arguments.color, nullptr});
}
bool PageScrollbars() { return true; }
void RepaintEditorWindow() {}
int32_t KeyboardControl() { return GUIState().keyboardControl; }
void SetKeyboardControl(int32_t id) { GUIState().keyboardControl = id; }
void SetMouseUsed(bool used) { GUIState().mouseUsed = used; }
ScriptingStringPtr CopyBuffer() { return vx::String(GUIState().copyBuffer).Object(); }
void SetCopyBuffer(ScriptingStringPtr text) { GUIState().copyBuffer = vx::String(text).ToUTF8(); }
// The skin number is ignored: whatever a test stored as defaultSkin is returned for all of them.
ScriptingObjectPtr DefaultSkin(int32_t) { return GUIState().defaultSkin; }

// Clips move the pointer into the group's coordinates, as the native
// clip stack does.
void ClipPush(Rect& rect, Vector2& scroll, Vector2&, bool)
{
    // With a rect at (100, 50) and scroll (0, -20) the offset is (100, 30), so a pointer at (110,
    // 60) becomes (10, 30). A nested push starts from that moved pointer, so each entry is
    // relative to its parent. The other vector and the flag are ignored.
    const Vector2 offset(rect.x() + scroll.x, rect.y() + scroll.y);
    GUIState().clipOffsets.push_back(offset);
    FakeEvent& event = CurrentEvent();
    event.mousePosition = Vector2(event.mousePosition.x - offset.x, event.mousePosition.y - offset.y);
}
void ClipPop()
{
    // A pop without a push is ignored and leaves the pointer where it is.
    if (GUIState().clipOffsets.empty())
        return;
    const Vector2 offset = GUIState().clipOffsets.back();
    GUIState().clipOffsets.pop_back();
    FakeEvent& event = CurrentEvent();
    // Adds back exactly what the matching push took off. Pushes and pops have to balance within
    // one event: SetCurrentEvent sets a new pointer but leaves the stack, so a late pop would
    // shift the new position.
    event.mousePosition = Vector2(event.mousePosition.x + offset.x, event.mousePosition.y + offset.y);
}
void ClipUnclip(Vector2& point)
{
    // The offsets are simply added up, which takes a point from the innermost group to the
    // outermost coordinates; the stack itself is unchanged.
    for (const Vector2& offset : GUIState().clipOffsets)
        point = Vector2(point.x + offset.x, point.y + offset.y);
}
// Kept outside GUIState, so a matrix set by one test stays for the next, even when that state is
// reset.
VexelEngine::Matrix4x4 gMatrix = VexelEngine::Matrix4x4::identity();
VexelEngine::Matrix4x4 GetMatrix() { return gMatrix; }
void SetMatrix(VexelEngine::Matrix4x4& m) { gMatrix = m; }

int32_t Depth() { return GUIState().depth; }
// The exit is only counted; no exception is raised here and control returns to the caller.
void ExitGUI()
{
    ++GUIState().exitGUICalls;
}
void SetChanged(bool value) { GUIState().changed = value; }
int32_t ScreenWidth() { return GUIState().screenWidth; }
int32_t ScreenHeight() { return GUIState().screenHeight; }
// Hint and focus type are ignored. ControlIDAt and DoButton draw on the same counter, so IDs
// follow the order of calls across all three.
int32_t ControlID(int32_t, int32_t) { return GUIState().nextControlID++; }
int32_t ControlIDAt(int32_t, int32_t, Rect&) { return GUIState().nextControlID++; }
int32_t HotControl() { return GUIState().hotControl; }
void SetHotControl(int32_t id) { GUIState().hotControl = id; }
// Windows have no place of their own here: the rect is empty, and MoveWindow drops what it is
// given.
Rect WindowRect(int32_t) { return Rect(0.0f, 0.0f, 0.0f, 0.0f); }
void MoveWindow(int32_t, Rect&) {}

// Ties the name under which script code looks up a native to the function that answers it.
struct Row
{
    const char* lookup;
    const void* body;
};

// Takes a function of any signature and erases its type so that all fit in one table. The compiler
// can then no longer check a body against its lookup name: instance members need Self first, and a
// parameter marked & needs a reference or pointer.
template <class F>
Row R(const char* lookup, F* body)
{
    return Row{lookup, reinterpret_cast<const void*>(body)};
}
}

// There is one state for the whole process, built on first use. Counters, draws and the clip stack
// carry over between tests unless a test resets them.
FakeGUIState& GUIState()
{
    static FakeGUIState state;
    return state;
}

// Gives a test the record itself, so reading or changing fields this way does not touch the call
// counters.
FakeStyle& Native(VexelEngine::GUIStyle& style) { return *static_cast<FakeStyle*>(style.m_Ptr); }
FakeOffset& Native(VexelEngine::RectOffset& offset) { return *static_cast<FakeOffset*>(offset.m_Ptr); }

void SetCurrentEvent(VexelEngine::EventType type, VexelEngine::Vector2 mouse)
{
    // The master event has to become current first, since CurrentEvent goes through
    // Event::current() and the lines below write to whatever record that returns.
    VexelEngine::Event::Internal_MakeMasterEventCurrent();
    CurrentEvent().type = type;
    CurrentEvent().mousePosition = mouse;
    CurrentEvent().delta = VexelEngine::Vector2(0.0f, 0.0f);
}

// Needs a current event with a native record. The reference is to the live record, so changes made
// through it are seen by every later control.
FakeEvent& CurrentEvent() { return *static_cast<FakeEvent*>(VexelEngine::Event::current()->m_Ptr); }

void InstallFakeGUINatives()
{
    // The natives are installed once per process and later calls return at once. They are not
    // taken out again here, so tests that run afterwards see them too.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    RegisterAllStrippedInternalCalls();
    vx::SetWrapperLivenessTest(&LiveByInstanceID);
    // Each name must match the script signature character by character, with System types spelled
    // out and & for by-reference parameters; a misspelt one still compiles. One body may serve
    // several names, as EventZero, Material and SetOtherColor do. A new native needs its function
    // above and a row here.
    const Row rows[] = {
        R("VexelEngine.Event::Internal_GetMousePosition(VexelEngine.Vector2&)", &EventMouse),
        R("VexelEngine.Event::Internal_GetMouseDelta(VexelEngine.Vector2&)", &EventDelta),
        R("VexelEngine.Event::GetTypeForControl(System.Int32)", &EventTypeFor),
        R("VexelEngine.Event::get_modifiers()", &EventZero),
        R("VexelEngine.Event::get_character()", &EventZero),
        R("VexelEngine.Event::get_keyCode()", &EventZero),
        R("VexelEngine.Event::get_commandName()", &EventCommand),
        R("VexelEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,VexelEngine.Rect&,VexelEngine."
          "GUIContent,System.Int32,System.Boolean)",
          &Draw2),
        R("VexelEngine.GUIStyle::Internal_Draw(VexelEngine.GUIContent,VexelEngine.Internal_DrawArguments&)",
          &DrawFlags),
        R("VexelEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,VexelEngine.Rect&,"
          "VexelEngine.GUIContent,System.Int32,VexelEngine.Vector2&)",
          &CursorPosition),
        R("VexelEngine.GUI::INTERNAL_CALL_DoLabel(VexelEngine.Rect&,VexelEngine.GUIContent,System.IntPtr)", &DoLabel),
        R("VexelEngine.GUI::INTERNAL_CALL_DoButton(VexelEngine.Rect&,VexelEngine.GUIContent,System.IntPtr)",
          &DoButton),
        R("VexelEngine.GUI::INTERNAL_get_color(VexelEngine.Color&)", &GetColor),
        R("VexelEngine.GUIStyle::SetDefaultFont(VexelEngine.Font)", &SetDefaultFont),
        R("VexelEngine.Object::get_name()", &ObjectName),
        R("VexelEngine.GUI::INTERNAL_set_color(VexelEngine.Color&)", &SetColor),
        R("VexelEngine.GUI::INTERNAL_set_backgroundColor(VexelEngine.Color&)", &SetOtherColor),
        R("VexelEngine.GUI::INTERNAL_set_contentColor(VexelEngine.Color&)", &SetOtherColor),
        R("VexelEngine.GUI::get_blendMaterial()", &Material),
        R("VexelEngine.GUI::get_blitMaterial()", &Material),
        R("VexelEngine.GUI::get_usePageScrollbars()", &PageScrollbars),
        R("VexelEngine.GUI::InternalRepaintEditorWindow()", &RepaintEditorWindow),
        R("VexelEngine.Texture::Internal_GetWidth(VexelEngine.Texture)", &TextureWidth),
        R("VexelEngine.Texture::Internal_GetHeight(VexelEngine.Texture)", &TextureHeight),
        R("VexelEngine.Graphics::DrawTexture(VexelEngine.InternalDrawTextureArguments&)", &DrawTexture),
        R("VexelEngine.GUIUtility::get_keyboardControl()", &KeyboardControl),
        R("VexelEngine.GUIUtility::set_keyboardControl(System.Int32)", &SetKeyboardControl),
        R("VexelEngine.GUIUtility::set_mouseUsed(System.Boolean)", &SetMouseUsed),
        R("VexelEngine.GUIUtility::get_systemCopyBuffer()", &CopyBuffer),
        R("VexelEngine.GUIUtility::set_systemCopyBuffer(System.String)", &SetCopyBuffer),
        R("VexelEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)", &DefaultSkin),
        R("VexelEngine.GUIClip::INTERNAL_CALL_Push(VexelEngine.Rect&,VexelEngine.Vector2&,VexelEngine.Vector2&,"
          "System.Boolean)",
          &ClipPush),
        R("VexelEngine.GUIClip::Pop()", &ClipPop),
        R("VexelEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2(VexelEngine.Vector2&)", &ClipUnclip),
        R("VexelEngine.GUIClip::GetMatrix()", &GetMatrix),
        R("VexelEngine.GUIClip::INTERNAL_CALL_SetMatrix(VexelEngine.Matrix4x4&)", &SetMatrix),
        R("VexelEngine.GUIStyle::Init()", &StyleInit),
        R("VexelEngine.GUIStyle::Cleanup()", &StyleCleanup),
        R("VexelEngine.GUIStyle::GetStyleStatePtr(System.Int32)", &StateAt),
        R("VexelEngine.GUIStyle::GetRectOffsetPtr(System.Int32)", &OffsetAt),
        R("VexelEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)", &AssignOffset),
        R("VexelEngine.GUIStyle::get_name()", &GetName),
        R("VexelEngine.GUIStyle::set_name(System.String)", &SetName),
        R("VexelEngine.GUIStyle::get_imagePosition()", &GetImagePosition),
        R("VexelEngine.GUIStyle::set_alignment(VexelEngine.TextAnchor)", &SetAlignment),
        R("VexelEngine.GUIStyle::get_wordWrap()", &GetWordWrap),
        R("VexelEngine.GUIStyle::set_wordWrap(System.Boolean)", &SetWordWrap),
        R("VexelEngine.GUIStyle::get_fixedWidth()", &GetFixedWidth),
        R("VexelEngine.GUIStyle::get_fixedHeight()", &GetFixedHeight),
        R("VexelEngine.GUIStyle::set_fixedHeight(System.Single)", &SetFixedHeight),
        R("VexelEngine.GUIStyle::get_stretchWidth()", &GetStretchWidth),
        R("VexelEngine.GUIStyle::set_stretchWidth(System.Boolean)", &SetStretchWidth),
        R("VexelEngine.GUIStyle::get_stretchHeight()", &GetStretchHeight),
        R("VexelEngine.GUIStyle::set_stretchHeight(System.Boolean)", &SetStretchHeight),
        R("VexelEngine.GUIStyle::GetFontInternal()", &GetFont),
        R("VexelEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)", &LineHeight),
        R("VexelEngine.GUIStyle::Internal_CalcSize(System.IntPtr,VexelEngine.GUIContent,VexelEngine.Vector2&)",
          &CalcSize),
        R("VexelEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,VexelEngine.GUIContent,System.Single)",
          &CalcHeight),
        R("VexelEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,VexelEngine.GUIContent,System.Single&,"
          "System.Single&)",
          &CalcMinMaxWidth),
        R("VexelEngine.GUIStyleState::Init()", &StateInit),
        R("VexelEngine.GUIStyleState::Cleanup()", &StateCleanup),
        R("VexelEngine.GUIStyleState::GetBackgroundInternal()", &StateBackground),
        R("VexelEngine.GUIStyleState::SetBackgroundInternal(VexelEngine.Texture2D)", &StateSetBackground),
        R("VexelEngine.GUIStyleState::INTERNAL_set_textColor(VexelEngine.Color&)", &StateSetTextColor),
        R("VexelEngine.RectOffset::Init()", &OffsetInit),
        R("VexelEngine.RectOffset::Cleanup()", &OffsetCleanup),
        R("VexelEngine.RectOffset::get_left()", &GetLeft),
        R("VexelEngine.RectOffset::get_right()", &GetRight),
        R("VexelEngine.RectOffset::get_top()", &GetTop),
        R("VexelEngine.RectOffset::get_bottom()", &GetBottom),
        R("VexelEngine.RectOffset::set_left(System.Int32)", &SetLeft),
        R("VexelEngine.RectOffset::set_right(System.Int32)", &SetRight),
        R("VexelEngine.RectOffset::set_top(System.Int32)", &SetTop),
        R("VexelEngine.RectOffset::set_bottom(System.Int32)", &SetBottom),
        R("VexelEngine.RectOffset::get_horizontal()", &GetHorizontal),
        R("VexelEngine.RectOffset::get_vertical()", &GetVertical),
        R("VexelEngine.RectOffset::INTERNAL_CALL_Remove(VexelEngine.RectOffset,VexelEngine.Rect&)", &Remove),
        R("VexelEngine.Event::Init()", &EventInit),
        R("VexelEngine.Event::Cleanup()", &EventCleanup),
        R("VexelEngine.Event::get_type()", &EventType),
        R("VexelEngine.Event::get_rawType()", &EventType),
        R("VexelEngine.Event::Use()", &EventUse),
        R("VexelEngine.Event::Internal_SetNativeEvent(System.IntPtr)", &SetNativeEvent),
        R("VexelEngine.GUIUtility::Internal_GetGUIDepth()", &Depth),
        R("VexelEngine.GUIUtility::Internal_ExitGUI()", &ExitGUI),
        R("VexelEngine.GUIUtility::GetControlID(System.Int32,VexelEngine.FocusType)", &ControlID),
        R("VexelEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(System.Int32,VexelEngine.FocusType,"
          "VexelEngine.Rect&)",
          &ControlIDAt),
        R("VexelEngine.GUIUtility::Internal_GetHotControl()", &HotControl),
        R("VexelEngine.GUIUtility::Internal_SetHotControl(System.Int32)", &SetHotControl),
        R("VexelEngine.GUI::set_changed(System.Boolean)", &SetChanged),
        R("VexelEngine.Screen::get_width()", &ScreenWidth),
        R("VexelEngine.Screen::get_height()", &ScreenHeight),
        R("VexelEngine.GUILayoutUtility::Internal_GetWindowRect(System.Int32)", &WindowRect),
        R("VexelEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,VexelEngine.Rect&)",
          &MoveWindow),
    };
    // The table itself ends with this function, but the names are string literals and the bodies
    // are functions, so both pointers stay valid after it returns.
    for (const Row& row : rows)
        mono_add_internal_call(row.lookup, row.body);
}
}
