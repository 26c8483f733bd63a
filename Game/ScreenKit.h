// What every game screen does the same way around its own controls: the
// game's one-time loading for a screen reached first, the screen's start
// (its sound channels, the loading bar ended), the frame clock, the dimmed
// base colour while a request or a scene change is in progress, the
// pointer as the press and release handlers read it, the overlays drawn
// after the screen (connect bar, else loading bar, else message box; the
// ad strip), and leaving for another scene.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace ScreenKit
{
// The screens' text colours: plain and highlighted.
inline const VexelEngine::Color kWhite(1, 1, 1, 1);
inline const VexelEngine::Color kGold(1, 0.85f, 0.3f, 1);
// The shared loading the stable's first start-up does: platform, settings,
// texts and computer tables once per process; skins, shared sounds and
// pictures at every call.
void PrepareGame();
// The overlays every screen draws over itself: the message box's people,
// the ad strip, the connect bar's painter.
void PrepareOverlays();
// The connect bar draws its pictures through the GUI (once set, kept).
void DrawConnectBarWithGUI();
// A screen's start: PrepareGame, lNoofChannel sound channels on the
// scene's "AudioChannel" object (when the scene has one), the loading bar
// ended.
void StartScreen(int32_t lNoofChannel);
// Update: the frame's milliseconds join the clock the GUI consumes.
void AdvanceClock();
// OnGUI, first: sets the base colour (dimmed while the connect bar or the
// loading bar is shown) and says whether the screen's own input may run
// (no connect bar, loading bar or message box).
bool BeginGUI();
// The one shared layer a pass draws: the connect bar, else the loading
// bar, else the message box; true when it was the message box.
bool DrawSharedLayer();
// OnGUI, last: the overlays, then the frame's milliseconds are consumed.
void EndGUI();
// The pointer of this GUI event while it is held, else (-100, -100) with
// the press repeat reset.
VexelEngine::Vector2 PressPosition();
// Whether the pointer was released in this frame; in other frames the
// release memory is cleared so the next release can fire a button.
bool Released();
// The pointer of this GUI event.
VexelEngine::Vector2 PointerPosition();
// The release pass's pointer: lPressPos becomes this event's pointer, and
// whether it was released in this frame is returned; out of a release the
// released-button memory is cleared and a touch device's lifted pointer
// counts nowhere ((-100, -100)).
bool ReleasePointer(VexelEngine::Vector2& lPressPos);
// Plays the button sound.
void ButtonSound();
// Opens the store page once after the server's notice that the game is
// too old has been dismissed (no box open), and forgets the notice.
void LinkToStoreWhenOutdated();
// Starts a server request: the connect bar shows and sends it.
void StartRequest(const char* lConnectType);
// A text of the computer tables in the player's language: other
// languages' names are kept there as UTF-8 digit strings.
vx::String TableText(const vx::String& lText);
// Leaves for a scene through the loading bar.
void GoTo(const vx::String& lScene);
// A button layout's start: the input axes reset, one touch only, the
// held-button state cleared.
void StartButtonLayout();
// The screen's size when a screen laid its buttons out. The game lays
// them out once per screen start, for a phone's screen that never changes
// size; a window can: ScreenSizeChanged is true once each time the size
// has changed since (the first call only notes it), and the screen then
// lays its buttons out again.
struct LayoutSize
{
    float width = 0, height = 0;
};
bool ScreenSizeChanged(LayoutSize& size);
// Draws a picture loaded by name once per screen start (the screens' own
// pictures).
vx::Ref<vx::ScriptObject> Picture(const char* name);
// Text being typed as a field shows it: the caret after it, blinking twice
// a second on blinkTime (milliseconds into the blink, advanced by the
// frame's time).
vx::String WithCaret(const vx::String& text, float& blinkTime);
// A date text of the device's clock, in the form PubF.DateToStr writes,
// on Hong Kong's clock (UTC+8, no summer time): the one clock every time
// the game shows keeps to (the events screen says "HKT=GMT+8" over the
// server's dates). Empty for a text not of that form.
vx::String HongKongTime(const vx::String& lLocalDate);
// One of a screen's own words, in the player's language: texts holds them
// for English, Traditional Chinese, Japanese and Simplified Chinese (any
// other language reads the English).
vx::String InLanguage(const char* const (&texts)[4]);
}  // namespace ScreenKit
