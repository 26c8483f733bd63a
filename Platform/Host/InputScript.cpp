// The input script (see InputScript.h).
#include "Platform/Host/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "Platform/Host/HostApplication.h"
#include "Platform/Host/TouchInput.h"
#include "Runtime/Utilities/File.h"

namespace
{
const long kMaxFrame = 1000000000L;
const double kMaxCoordinate = 1.0e6;
const long kMaxPointer = 1000;

bool ParseLong(const std::string& word, long minimum, long maximum, long& value)
{
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(word.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= minimum && value <= maximum;
}

bool ParseCoordinate(const std::string& word, float& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    const double parsed = std::strtod(word.c_str(), &end);
    if (*end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > kMaxCoordinate)
        return false;
    value = float(parsed);
    return true;
}

// The text after the command: a double-quoted string with \" and \\.
bool ParseQuoted(const std::string& rest, std::string& text)
{
    const size_t open = rest.find_first_not_of(" \t");
    if (open == std::string::npos || rest[open] != '"')
        return false;
    text.clear();
    for (size_t i = open + 1; i < rest.size(); ++i)
    {
        const char c = rest[i];
        if (c == '\\')
        {
            if (i + 1 >= rest.size() || (rest[i + 1] != '"' && rest[i + 1] != '\\'))
                return false;
            text += rest[++i];
        }
        else if (c == '"')
            return rest.find_first_not_of(" \t\r", i + 1) == std::string::npos;
        else
            text += c;
    }
    return false;
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

bool ParseLine(const std::string& line, InputScriptEvent& event, std::string& reason)
{
    const std::vector<std::string> words = Words(line);
    long frame = 0;
    if (!ParseLong(words[0], 1, kMaxFrame, frame))
    {
        reason = "the frame must be a number from 1 to " + std::to_string(kMaxFrame) + ", got '" + words[0] + "'";
        return false;
    }
    event.frame = int(frame);
    if (words.size() < 2)
    {
        reason = "a command must follow the frame";
        return false;
    }
    const std::string& command = words[1];
    const auto expect = [&](size_t count, const char* form) {
        if (words.size() == count)
            return true;
        reason = std::string("expected: <frame> ") + form;
        return false;
    };
    if (command == "touch")
    {
        if (!expect(6, "touch <pointer> began|moved|ended|cancelled <x> <y>"))
            return false;
        long pointer = 0;
        if (!ParseLong(words[2], 0, kMaxPointer, pointer))
        {
            reason = "the pointer must be a number from 0 to " + std::to_string(kMaxPointer);
            return false;
        }
        const char* const phases[] = {"began", "moved", "", "ended", "cancelled"};
        const auto found = std::find_if(std::begin(phases), std::end(phases),
                                        [&](const char* p) { return words[3] == p && p[0] != '\0'; });
        if (found == std::end(phases))
        {
            reason = "unknown touch phase '" + words[3] + "'";
            return false;
        }
        if (!ParseCoordinate(words[4], event.x) || !ParseCoordinate(words[5], event.y))
        {
            reason = "the position must be two finite numbers";
            return false;
        }
        event.kind = InputScriptEvent::kTouch;
        event.pointer = int(pointer);
        event.phase = int(found - std::begin(phases));
        return true;
    }
    if (command == "key")
    {
        if (!expect(4, "key <name> down|up"))
            return false;
        const char* const names[] = {"left", "right", "up", "down", "return", "escape", "backspace"};
        if (std::find(std::begin(names), std::end(names), words[2]) == std::end(names))
        {
            reason = "unknown key '" + words[2] + "'";
            return false;
        }
        if (words[3] != "down" && words[3] != "up")
        {
            reason = "a key goes down or up, not '" + words[3] + "'";
            return false;
        }
        event.kind = InputScriptEvent::kKey;
        event.name = words[2];
        event.down = words[3] == "down";
        return true;
    }
    if (command == "tilt")
    {
        if (!expect(5, "tilt <x> <y> <z>"))
            return false;
        if (!ParseCoordinate(words[2], event.tilt.x) || !ParseCoordinate(words[3], event.tilt.y) ||
            !ParseCoordinate(words[4], event.tilt.z))
        {
            reason = "the tilt must be three finite numbers";
            return false;
        }
        event.kind = InputScriptEvent::kTilt;
        return true;
    }
    if (command == "text")
    {
        const size_t at = line.find("text");
        if (!ParseQuoted(line.substr(at + 4), event.name))
        {
            reason = "expected: <frame> text \"<text>\" (with \\\" and \\\\ inside)";
            return false;
        }
        event.kind = InputScriptEvent::kText;
        return true;
    }
    if (command == "focus")
    {
        if (!expect(3, "focus lost|gained"))
            return false;
        if (words[2] != "lost" && words[2] != "gained")
        {
            reason = "focus is lost or gained, not '" + words[2] + "'";
            return false;
        }
        event.kind = InputScriptEvent::kFocus;
        event.down = words[2] == "gained";
        return true;
    }
    if (command == "close")
    {
        if (!expect(2, "close"))
            return false;
        event.kind = InputScriptEvent::kClose;
        return true;
    }
    reason = "unknown command '" + command + "'";
    return false;
}
}

bool ParseInputScript(const std::string& text, std::vector<InputScriptEvent>& events, std::string& error)
{
    events.clear();
    std::istringstream stream(text);
    std::string line;
    for (int number = 1; std::getline(stream, line); ++number)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        InputScriptEvent event;
        event.line = number;
        std::string reason;
        if (!ParseLine(line, event, reason))
        {
            error = "line " + std::to_string(number) + ": " + reason;
            events.clear();
            return false;
        }
        events.push_back(event);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

bool LoadInputScript(const std::string& path, std::vector<InputScriptEvent>& events, std::string& error)
{
    std::string text;
    if (!ReadStringFromFile(&text, path))
    {
        error = "cannot read the file";
        return false;
    }
    return ParseInputScript(text, events, error);
}

InputScriptPlayer::InputScriptPlayer(std::vector<InputScriptEvent> events, void (*close)())
    : m_Events(std::move(events)), m_Close(close)
{
}

void InputScriptPlayer::DeliverUpTo(int frame)
{
    while (m_Next < m_Events.size() && m_Events[m_Next].frame <= frame)
    {
        const InputScriptEvent event = m_Events[m_Next++];
        const Vector2f location(event.x, event.y);
        switch (event.kind)
        {
            case InputScriptEvent::kTouch:
                if (event.phase == kTouchBegan)
                    HostInput::PointerPress(event.pointer, location);
                else if (event.phase == kTouchMoved)
                    HostInput::PointerMove(event.pointer, location);
                else if (event.phase == kTouchEnded)
                    HostInput::PointerRelease(event.pointer, location);
                else
                    HostInput::PointerCancel(event.pointer);
                break;
            case InputScriptEvent::kKey: HostInput::Key(event.name, event.down); break;
            case InputScriptEvent::kTilt: HostInput::Tilt(event.tilt); break;
            case InputScriptEvent::kText: HostInput::Text(event.name); break;
            case InputScriptEvent::kFocus:
                if (HostApplication* application = HostApplication::Shared())
                    application->SetActive(event.down);
                break;
            case InputScriptEvent::kClose:
                if (m_Close != nullptr)
                    m_Close();
                return;
        }
    }
}
