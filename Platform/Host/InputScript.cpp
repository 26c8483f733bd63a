// The input script (see InputScript.h).
#include "Platform/Host/InputScript.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Platform/Host/HostApplication.h"
#include "Platform/Host/TouchInput.h"

namespace
{
// Reads a text script of timed input and plays it into the host. LoadInputScript reads the whole
// input and hands it to ParseInputScript, which has ParseLine turn each line that is neither blank
// nor a comment into one event and then sorts the events by frame. InputScriptPlayer keeps a
// position in that list, and DeliverUpTo passes the due events on to HostInput, HostApplication or
// the close callback. A bad line empties the list and is named by its number in the error.
const long kMaxFrame = 1000000000L;
const double kMaxCoordinate = 1.0e6;
const long kMaxPointer = 1000;
// A script is a few lines a person writes; a larger input (a device that
// never ends, a wrong file) is refused instead of read into memory.
const size_t kMaxScriptBytes = 16u << 20;
// What separates words and makes a line blank: every ASCII space, so a
// line of a form feed or a carriage return alone is blank, not a word.
const char* const kSpaces = " \t\r\f\v";
// Message text for the limit in kMaxCoordinate; the two must change together.
const char* const kCoordinateRange = "from -1000000 to 1000000";

// A word of the script as a message shows it: bytes other than printable
// ASCII are written as \xNN, so a binary file cannot put terminal controls
// or a broken encoding into the player's output.
std::string Shown(const std::string& word)
{
    static const char kHex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : word)
    {
        // A plain char may be signed, and a byte such as 0xEF would then give a negative index
        // into kHex.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f)
            shown += c;
        else
        {
            // Two digits, high half first: byte 0x1b gives 1 and 11, shown as \x1b.
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        }
    }
    return shown;
}

// The whole word must be the number: the parsers stop at a NUL byte, which
// would otherwise end the word early and let the rest through unread.
bool ParseLong(const std::string& word, long minimum, long maximum, long& value)
{
    // An empty word would pass the end check below, as its start is also its end, and would read
    // as 0.
    if (word.empty())
        return false;
    // strtol sets errno on overflow but does not reset it on success, so an old error would refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(word.c_str(), &end, 10);
    return errno == 0 && end == word.c_str() + word.size() && value >= minimum && value <= maximum;
}

bool ParseCoordinate(const std::string& word, float& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    const double parsed = std::strtod(word.c_str(), &end);
    // strtod also accepts "inf" and "nan". A NaN compares false with the limit, so only isfinite
    // stops it. The range is checked before the value is narrowed to float.
    if (end != word.c_str() + word.size() || !std::isfinite(parsed) || std::fabs(parsed) > kMaxCoordinate)
        return false;
    value = float(parsed);
    return true;
}

// The text after the command: a double-quoted string with \" and \\.
bool ParseQuoted(const std::string& rest, std::string& text)
{
    const size_t open = rest.find_first_not_of(kSpaces);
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
            // Steps past the backslash and takes the next character as it is, so an escaped quote
            // does not end the string.
            text += rest[++i];
        }
        else if (c == '"')
            return rest.find_first_not_of(kSpaces, i + 1) == std::string::npos;
        else
            text += c;
    }
    // The line ended before a closing quote.
    return false;
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    // For "12  touch" the first word runs from 0 to 2 and the next start is 4, so a run of spaces
    // never makes an empty word.
    for (size_t start = line.find_first_not_of(kSpaces); start != std::string::npos;)
    {
        const size_t end = line.find_first_of(kSpaces, start);
        words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : line.find_first_not_of(kSpaces, end);
    }
    return words;
}

// The line must hold at least one word, since words[0] is read unchecked; ParseInputScript skips
// blank lines before calling. On failure the event may be partly filled.
bool ParseLine(const std::string& line, InputScriptEvent& event, std::string& reason)
{
    const std::vector<std::string> words = Words(line);
    long frame = 0;
    if (!ParseLong(words[0], 1, kMaxFrame, frame))
    {
        reason = "the frame must be a number from 1 to " + std::to_string(kMaxFrame) + ", got '" + Shown(words[0]) + "'";
        return false;
    }
    // kMaxFrame fits a 32-bit int, so the conversion loses nothing.
    event.frame = int(frame);
    if (words.size() < 2)
    {
        reason = "a command must follow the frame";
        return false;
    }
    const std::string& command = words[1];
    // The count includes the frame and the command, so "7 close" has 2 words.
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
        // The index in this table becomes the phase that DeliverUpTo compares with the kTouch
        // constants: "ended" gives 3. The empty entry only holds place 2 and is never matched, so
        // the order must stay.
        const char* const phases[] = {"began", "moved", "", "ended", "cancelled"};
        const auto found = std::find_if(std::begin(phases), std::end(phases),
                                        [&](const char* p) { return words[3] == p && p[0] != '\0'; });
        if (found == std::end(phases))
        {
            reason = "unknown touch phase '" + Shown(words[3]) + "'";
            return false;
        }
        if (!ParseCoordinate(words[4], event.x) || !ParseCoordinate(words[5], event.y))
        {
            reason = std::string("the position must be two numbers ") + kCoordinateRange;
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
            reason = "unknown key '" + Shown(words[2]) + "'";
            return false;
        }
        if (words[3] != "down" && words[3] != "up")
        {
            reason = "a key goes down or up, not '" + Shown(words[3]) + "'";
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
            reason = std::string("the tilt must be three numbers ") + kCoordinateRange;
            return false;
        }
        event.kind = InputScriptEvent::kTilt;
        return true;
    }
    if (command == "text")
    {
        // The quoted text is cut from the line, not from the words, to keep its spaces. The frame
        // has parsed as a number and holds no letters, so the first "text" is the command: in '5
        // text "a  b"' it is at 2 and the rest starts at 6.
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
            reason = "focus is lost or gained, not '" + Shown(words[2]) + "'";
            return false;
        }
        event.kind = InputScriptEvent::kFocus;
        // down serves focus as well as keys; here true means gained.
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
    reason = "unknown command '" + Shown(command) + "'";
    return false;
}
}

bool ParseInputScript(const std::string& text, std::vector<InputScriptEvent>& events, std::string& error)
{
    events.clear();
    // Editors that save UTF-8 with a byte-order mark put it before the
    // first line; it is not part of the frame number.
    const char kByteOrderMark[] = "\xEF\xBB\xBF";
    std::istringstream stream(text.compare(0, 3, kByteOrderMark) == 0 ? text.substr(3) : text);
    std::string line;
    for (int number = 1; std::getline(stream, line); ++number)
    {
        const size_t first = line.find_first_not_of(kSpaces);
        // A # starts a comment only as the first character that is not a space; "5 close # end"
        // fails because it has too many words. Skipped lines still count in the line number.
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
    // Lines may come in any frame order, and DeliverUpTo needs them ascending. The sort is stable
    // so that a press and a release in the same frame keep their order in the script.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

bool LoadInputScript(const std::string& path, std::vector<InputScriptEvent>& events, std::string& error)
{
    // The error text is also the failure flag of the read loop, so an old message would stop the
    // load after the first read.
    error.clear();
    // Read to its end, not by its size: /dev/null, a pipe or a process
    // substitution hold a script as well as a plain file does.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
    {
        error = std::string("cannot read the file (") + std::strerror(errno) + ")";
        return false;
    }
    std::string text;
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = ::read(file, buffer, sizeof buffer);
        // A signal interrupted the read before it got data; trying again loses nothing.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = std::string("cannot read the file (") + std::strerror(errno) + ")";
        else if (text.size() + size_t(got) > kMaxScriptBytes)
            error = "the file is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
        // Zero bytes means the end of the input. The size is checked before the append, so the
        // text never grows past the limit.
        if (got <= 0 || !error.empty())
            break;
        text.append(buffer, size_t(got));
    }
    ::close(file);
    if (!error.empty())
        return false;
    return ParseInputScript(text, events, error);
}

InputScriptPlayer::InputScriptPlayer(std::vector<InputScriptEvent> events, void (*close)())
    : m_Events(std::move(events)), m_Close(close)
{
}

int InputScriptPlayer::DeliverUpTo(int frame)
{
    int delivered = 0;
    // Events of frames that were passed over are delivered late, not dropped. With events at 3, 5
    // and 9, a call for frame 5 delivers two, and a second call for 5 delivers none.
    while (m_Next < m_Events.size() && m_Events[m_Next].frame <= frame)
    {
        // The event is copied and the position moved on before anything is called, so a nested
        // call would go on with the next event.
        const InputScriptEvent event = m_Events[m_Next++];
        ++delivered;
        const Vector2f location(event.x, event.y);
        switch (event.kind)
        {
            case InputScriptEvent::kTouch:
                // The last branch is the cancelled phase, which passes no position on although the
                // script line must give one.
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
                // Without an application the event has no effect but still counts as delivered.
                if (HostApplication* application = HostApplication::Shared())
                    application->SetActive(event.down);
                break;
            case InputScriptEvent::kClose:
                if (m_Close != nullptr)
                    m_Close();
                // Nothing is delivered after a close in this call; later events, even of the same
                // frame, wait for the next one.
                return delivered;
        }
    }
    return delivered;
}
