// The game server's wire: request reading, reply framing, the scrambler
// over this thread's random source, dates and digit strings.
#include "Tools/GameServer/ServerProtocol.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <random>
#include <stdexcept>

#include "Game/PubF.h"
#include "Game/ScrambleKeys.h"

namespace gameserver
{
namespace
{
std::mt19937_64& Random()
{
    // Seeded once per thread, at the thread's first draw; as no two threads share an engine,
    // drawing needs no lock.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

// Plain ASCII ranges: unlike isalpha, the answer does not depend on the locale, and a negative
// char is simply refused.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}

const char* ServiceName(Service service)
{
    switch (service)
    {
        case Service::Login: return "login";
        case Service::BuyHorse: return "buy-horse";
        case Service::Record: return "record";
        case Service::Other: return "other";
        case Service::Racing: return "racing";
    }
    // Reached only by a value cast from outside the enumerators.
    return "";
}

const std::string& Request::At(int p) const
{
    // The result is a reference, so the empty text must outlive the call; a reference to a real
    // field lasts only as long as fields is left unchanged.
    static const std::string kNone;
    return p >= 1 && size_t(p) <= fields.size() ? fields[size_t(p - 1)] : kNone;
}

bool Request::Number(int p, int64_t& value) const { return ParseInt64(At(p), value); }

Reply Reply::Status(const std::string& status, std::vector<std::string> fields)
{
    Reply reply;
    reply.status = status;
    reply.fields = std::move(fields);
    return reply;
}

Reply Reply::None()
{
    Reply reply;
    reply.answer = false;
    return reply;
}

Reply& Reply::Add(const std::string& field)
{
    fields.push_back(field);
    return *this;
}

Reply& Reply::Add(int64_t field) { return Add(std::to_string(field)); }

Reply& Reply::At(int position, const std::string& field)
{
    // Set twice or out of order, the reply would not be its layout.
    if (position < int(fields.size()))
        throw std::logic_error("reply field " + std::to_string(position) + " set after field " +
                               std::to_string(fields.size() - 1));
    // With 3 fields held, position 5 first pads to 5 (indices 3 and 4 empty), then the field lands
    // at index 5.
    Pad(position);
    return Add(field);
}

Reply& Reply::Pad(int count)
{
    // Grows only: a reply already longer than count keeps its fields.
    if (int(fields.size()) < count)
        fields.resize(size_t(count));
    return *this;
}

std::vector<std::string> SplitFields(const std::string& payload)
{
    std::vector<std::string> fields;
    size_t from = 0;
    // Empty fields are kept, so positions hold: "a", separator, separator, "b" gives "a" and an
    // empty field, and the unterminated "b" is dropped.
    for (size_t at; (at = payload.find(kSep, from)) != std::string::npos; from = at + 1)
        fields.push_back(payload.substr(from, at - from));
    return fields;
}

bool ParseRequest(const std::string& text, Request& request, std::string& why)
{
    const size_t sep = text.find(kSep);
    if (sep == std::string::npos)
    {
        why = "no separator after the send code";
        return false;
    }
    // Set before the payload is read, so the send code is known even when the payload is then
    // refused.
    request.sendCode = text.substr(0, sep);
    const std::string payload = Unscramble(text.substr(sep + 1));
    if (payload.empty())
    {
        why = "a payload that does not unscramble";
        return false;
    }
    // The game's scrambler carries the characters 28 to 126 and nothing
    // else: anything beyond them came from another writer (and may be half
    // of a character, which no store should keep).
    if (!std::all_of(payload.begin(), payload.end(), [](char c) { return c >= 28 && c <= 126; }))
    {
        why = "a payload of characters the game does not send";
        return false;
    }
    // A payload without a separator still succeeds, with no fields; TakeCheck then refuses it, as
    // At gives the empty text for the key.
    request.fields = SplitFields(payload);
    return true;
}

bool TakeCheck(Request& request, int keyPosition, std::string& why)
{
    // Both are stored before they are judged, so a refused request still carries whatever stood
    // there; a position beyond the payload gives an empty key, which fails the length test.
    request.key = request.At(keyPosition);
    request.time = request.At(keyPosition + 1);
    if (request.key.size() < 3 || request.key.size() > 19 ||
        !std::all_of(request.key.begin(), request.key.end(), IsLetter))
    {
        why = "no check key where the message has it";
        return false;
    }
    if (!IsDateText(request.time))
    {
        why = "no request time after the check key";
        return false;
    }
    return true;
}

std::string Scramble(const std::string& plain)
{
    // Separate statements fix the order of the two draws; both bounds are inclusive.
    const int32_t key = int32_t(RandomBetween(1, ScrambleKeys::kKeyCount));
    const int32_t start = int32_t(RandomBetween(1, 60));
    return PubF::EncodeWith(vx::String(plain), key, start).ToUTF8();
}

std::string Unscramble(const std::string& scrambled) { return PubF::DecodeStrQuietly(vx::String(scrambled)).ToUTF8(); }

std::string FrameReply(const std::string& code, const std::string& key, const std::string& time,
                       const Reply& reply)
{
    // Every part, the last included, is followed by the separator, since SplitFields drops text
    // that has none after it. The flag reply.answer is not looked at here: the caller has to test
    // it before framing.
    std::string body = key + kSep + time + kSep + reply.status + kSep;
    for (const std::string& field : reply.fields)
        body += field + kSep;
    // Only the body is scrambled; the code, cut to its first three characters, and the two marks
    // around the body stay readable.
    return code.substr(0, 3) + kSep + Scramble(body) + kEnd;
}

namespace
{
std::string DateTextOf(const std::tm& parts)
{
    // Six ints of at most 11 characters, five marks between them and the terminator take 72 bytes
    // at most, so no value is cut off.
    char text[80];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}
}  // namespace

std::string DateText(int64_t seconds)
{
    const std::time_t when = std::time_t(seconds);
    std::tm local{};
    // The _r form fills the caller's own struct, so threads do not overwrite each other's result.
    localtime_r(&when, &local);
    return DateTextOf(local);
}

std::string HongKongDateText(int64_t seconds)
{
    // Moving the moment by 28800 seconds and reading it as UTC makes the result independent of the
    // machine's time zone: 0 gives 1970/01/01 08:00:00.
    const std::time_t when = std::time_t(seconds + 8 * 3600);
    std::tm hongKong{};
    gmtime_r(&when, &hongKong);
    return DateTextOf(hongKong);
}

bool IsDateText(const std::string& text)
{
    // A 'd' stands for any digit, other characters for themselves. Only the shape is judged, not
    // the calendar: month 13 passes.
    static const char kForm[] = "dddd/dd/dd dd:dd:dd";
    if (text.size() != sizeof kForm - 1)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (kForm[i] == 'd' ? !IsDigit(text[i]) : text[i] != kForm[i])
            return false;
    return true;
}

bool ParseInt64(const std::string& text, int64_t& value)
{
    if (text.empty())
        return false;
    const char* first = text.data();
    // from_chars takes a minus sign but no plus, so the plus is stepped over here.
    if (*first == '+')
        ++first;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // Both tests are needed: an overflow sets the error, while "12x" parses without one but stops
    // early. In that case value already holds 12, so use it only on true.
    return error == std::errc() && end == last;
}

bool ParseDouble(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    // The game writes digits and a point: "nan" and "inf" are no numbers.
    double parsed = 0;
    // The fixed format reads no exponent: "1e5" stops at the 'e' and fails the end test below.
    // Parsing into a local leaves value untouched on failure.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

std::string ToDigitString(const std::string& utf8)
{
    if (utf8.empty())
        return "";
    std::string text = std::to_string(utf8.size() - 1) + " ";
    char digits[4];
    // Read as unsigned, a byte above 127 stays within three digits. "AB" becomes "1 065066" and
    // the end mark.
    for (unsigned char byte : utf8)
    {
        std::snprintf(digits, sizeof digits, "%03u", unsigned(byte));
        text += digits;
    }
    return text + kDigitEnd;
}

std::string FromDigitString(const std::string& text)
{
    const size_t end = text.find(kDigitEnd);
    const size_t blank = text.find(' ');
    // Not in digit form, so it is plain text and comes back unchanged; a digit form that is broken
    // gives the empty text instead.
    if (end == std::string::npos || blank == std::string::npos || blank > end)
        return text;
    int64_t last = 0;
    // The count is outside input: bounding it by the text's length keeps the loop short and the
    // offsets below from overflowing.
    if (!ParseInt64(text.substr(0, blank), last) || last < 0 || size_t(last) >= text.size())
        return "";
    std::string bytes;
    for (size_t i = 0; i <= size_t(last); ++i)
    {
        // With "1 065066" the blank is at 1, so byte 0 starts at 2 and byte 1 at 5.
        const size_t at = blank + 1 + 3 * i;
        int64_t byte = 0;
        if (at + 3 > end || !ParseInt64(text.substr(at, 3), byte) || byte < 0 || byte > 255)
            return "";
        bytes += char(byte);
    }
    return bytes;
}

bool IsPrintableUtf8(const std::string& bytes)
{
    for (size_t i = 0; i < bytes.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        // The mask keeps the lead byte's own bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by length, the smallest code that needs that many bytes; C1 81 decodes to 0x41,
        // below 0x80, and is refused as overlong.
        static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code < 0x20 ||
            (code >= 0x7F && code < 0xA0) || code == 0xFFFE || code == 0xFFFF)
            return false;
        i += length;
    }
    return true;
}

bool IsStorableText(const std::string& text)
{
    if (text.find(kDigitEnd) == std::string::npos)
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
    // A digit string stands whole and as the game writes it: read and
    // written again, the same text.
    const std::string bytes = FromDigitString(text);
    // Writing it again catches what FromDigitString lets pass, such as text after the end mark,
    // surplus digits or "+65" for a byte.
    return !bytes.empty() && ToDigitString(bytes) == text && IsPrintableUtf8(bytes);
}

bool IsStorableFields(const std::string& text, char separator)
{
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
        if (!IsStorableText(text.substr(from, at - from)))
            return false;
    // The rest after the last separator is judged too; it is empty when the text ends with one,
    // and empty text passes.
    return IsStorableText(text.substr(from));
}

int64_t RandomBetween(int64_t lowest, int64_t highest)
{
    // Both ends can be drawn; lowest must not be above highest, or the distribution is undefined.
    return std::uniform_int_distribution<int64_t>(lowest, highest)(Random());
}

std::string RandomText(const std::string& alphabet, size_t count)
{
    std::string text;
    // The alphabet must not be empty when count is above 0, as the draw's upper end would be -1.
    for (size_t i = 0; i < count; ++i)
        text += alphabet[size_t(RandomBetween(0, int64_t(alphabet.size()) - 1))];
    return text;
}
}
