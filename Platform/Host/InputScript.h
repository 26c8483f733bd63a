// The input script of a player run: timed touches, keys, tilt, text for
// the on-screen keyboard, focus changes and the close request, one a line,
// each before the turn of the frame loop it names (a turn runs one engine
// frame, or none while the application is inactive or the engine paused):
//
//   # a comment; blank lines (of spaces, tabs, \r, \f, \v) are skipped
//   <frame> touch <pointer> began|moved|ended|cancelled <x> <y>
//   <frame> key left|right|up|down|return|escape|backspace down|up
//   <frame> tilt <x> <y> <z>
//   <frame> text "<UTF-8 text, \" and \\ escaped>"
//   <frame> focus lost|gained
//   <frame> close
//
// Words are separated by those same spaces. Turns count from 1 to
// 1000000000; positions (in game-view points, origin top left) and tilts are
// numbers from -1000000 to 1000000. A UTF-8 byte-order mark before the first
// line is skipped. A line that does not follow these rules is refused with
// its number; a file of more than 16 MiB is refused whole.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"

struct InputScriptEvent
{
    enum Kind
    {
        kTouch,
        kKey,
        kTilt,
        kText,
        kFocus,
        kClose,
    };
    int frame = 1;
    int line = 0;
    Kind kind = kClose;
    int pointer = 0;
    int phase = 0;          // TouchPhase for touches
    float x = 0, y = 0;
    std::string name;       // key name, or the text
    bool down = false;      // key pressed, focus gained
    Vector3f tilt{0, 0, 0};
};

// The events of the script text in order of their frame (lines of one
// frame in their order); false with "line N: reason" for the first bad
// line.
bool ParseInputScript(const std::string& text, std::vector<InputScriptEvent>& events, std::string& error);
bool LoadInputScript(const std::string& path, std::vector<InputScriptEvent>& events, std::string& error);

// Replays the events up to a frame onto the host's input, in order.
class InputScriptPlayer
{
public:
    // close: what the host does when the script asks to close.
    InputScriptPlayer(std::vector<InputScriptEvent> events, void (*close)());
    // Delivers every event whose frame is at most the given one; returns
    // how many it delivered.
    int DeliverUpTo(int frame);
    bool Finished() const { return m_Next >= m_Events.size(); }

private:
    std::vector<InputScriptEvent> m_Events;
    size_t m_Next = 0;
    void (*m_Close)();
};
