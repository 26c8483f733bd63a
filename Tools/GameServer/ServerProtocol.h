// The game server's side of the wire: a request is its send code, a
// separator, the scrambled payload (fields each followed by character 31)
// and the end character 4; a reply is the request's code, a separator, the
// scrambled body (the request's check key, a time, the status, the fields)
// and the end character. Requests are outside input: a payload that does
// not unscramble or lacks its check key and time is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gameserver
{
constexpr char kSep = 31;
constexpr char kEnd = 4;
constexpr char kDigitEnd = 29;

// The services, one set of ports each, as the game's configuration names
// them.
enum class Service
{
    Login,
    BuyHorse,
    Record,
    Other,
    Racing
};
constexpr int kServiceCount = 5;
const char* ServiceName(Service service);

// A request as it arrived: payload position p (from 1) is fields[p - 1].
struct Request
{
    std::string sendCode;
    std::vector<std::string> fields;
    std::string key;
    std::string time;
    // The address it came from (its text form).
    std::string peer;
    // Set by its handler once the request proved that it comes from the
    // account it names (the account's device, its log-in address or its
    // password). User ids are public: the store's time a request takes is
    // its account's only then, and its address's otherwise.
    mutable bool proven = false;

    // Payload position p; the empty text beyond the payload.
    const std::string& At(int p) const;
    // Position p as a whole number; false when it is not one.
    bool Number(int p, int64_t& value) const;
};

// What a handler answers: a status and the fields, or no reply at all.
struct Reply
{
    std::string status;
    std::vector<std::string> fields;
    bool answer = true;

    static Reply Success() { return Reply{}; }
    static Reply Status(const std::string& status, std::vector<std::string> fields = {});
    // "E" with its code.
    static Reply Error(const std::string& code) { return Status("E", {code}); }
    static Reply None();

    Reply& Add(const std::string& field);
    Reply& Add(const char* field) { return Add(std::string(field)); }
    Reply& Add(int64_t field);
    Reply& Add(int32_t field) { return Add(int64_t(field)); }
    // The field at its position (from 0, Game/Messages/) after empty ones
    // for the positions passed over; positions in increasing order.
    Reply& At(int position, const std::string& field);
    Reply& At(int position, const char* field) { return At(position, std::string(field)); }
    Reply& At(int position, int64_t field) { return At(position, std::to_string(field)); }
    Reply& At(int position, int32_t field) { return At(position, int64_t(field)); }
    // Empty fields up to count.
    Reply& Pad(int count);
};

// Splits an unscrambled payload into its fields (text after the last
// separator is no field).
std::vector<std::string> SplitFields(const std::string& payload);

// Reads a request text (the end character dropped) into its send code and
// payload fields; false with a reason when the payload does not unscramble.
bool ParseRequest(const std::string& text, Request& request, std::string& why);
// Takes the check key at the message's position (3 to 19 letters) and the
// request time after it (the date form); false with a reason.
bool TakeCheck(Request& request, int keyPosition, std::string& why);

// The scrambled form of a text (the game's scrambler, key and start drawn
// from this thread's random source), and its inverse (empty when the text
// does not unscramble).
std::string Scramble(const std::string& plain);
std::string Unscramble(const std::string& scrambled);

// The reply bytes: code, separator, scrambled body, end character.
std::string FrameReply(const std::string& code, const std::string& key, const std::string& time,
                       const Reply& reply);

// A moment (seconds since 1970) as the game writes dates: local time,
// "yyyy/MM/dd HH:mm:ss".
std::string DateText(int64_t seconds);
// The same form on Hong Kong's clock (UTC+8, no summer time): the dated
// events' start and end as the game shows them, under its note
// "HKT=GMT+8".
std::string HongKongDateText(int64_t seconds);
// Whether text has that form.
bool IsDateText(const std::string& text);

// A whole decimal number (sign allowed); false for anything else.
bool ParseInt64(const std::string& text, int64_t& value);
// A number the game writes for a float ("1200", "336.5"); false otherwise.
bool ParseDouble(const std::string& text, double& value);

// Names travel as UTF-8 digit strings: the byte count less one, a blank,
// three digits per byte and character 29. Plain text stays as it is.
std::string ToDigitString(const std::string& utf8);
std::string FromDigitString(const std::string& text);

// Whether a text from a request may be stored and shown to other players
// as the game would have written it: printable ASCII, or a digit string
// (the game's form of any other text) as a whole, written as the game
// writes one, of UTF-8 bytes of printable characters. A text of fields
// each followed by the separator (an online horse) is judged field by
// field.
bool IsStorableText(const std::string& text);
bool IsStorableFields(const std::string& text, char separator);
// Whether bytes are UTF-8 of printable characters only (no control
// character, no surrogate, nothing past U+10FFFF, no overlong form).
bool IsPrintableUtf8(const std::string& bytes);

// A whole number drawn from this thread's random source, lowest to highest.
int64_t RandomBetween(int64_t lowest, int64_t highest);
// A text of count random characters of the alphabet.
std::string RandomText(const std::string& alphabet, size_t count);
}
