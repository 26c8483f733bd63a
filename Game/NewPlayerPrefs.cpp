// NewPlayerPrefs: the game's preferences text file, its table, its line
// format and its atomic write.
#include "Game/NewPlayerPrefs.h"

#include <cctype>
#include <charconv>

#include "Game/GameEngine.h"
#include "Game/GameExceptions.h"
#include "Platform/Prefs/PrefsStore.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The pieces are views into text, so text must outlive them. There is at least one piece, and
// neighbouring separators give empty ones: "a;;b" split at ";" gives "a", "" and "b". The
// separator must not be empty, since from would then never advance.
std::vector<std::u16string_view> Split(std::u16string_view text, std::u16string_view separator)
{
    std::vector<std::u16string_view> pieces;
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::u16string_view::npos; from = at + separator.size())
        pieces.push_back(text.substr(from, at - from));
    pieces.push_back(text.substr(from));
    return pieces;
}

std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to)
{
    // The search goes on behind the inserted text, because the replacement may contain what is
    // searched for. Escaping "a:b" finds the colon at 1, makes "a\:b" and continues at 3;
    // continuing at 1 would find the same colon for ever.
    for (size_t at = 0; (at = text.find(from, at)) != std::u16string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Text of nothing but white space becomes empty, which ParseWhole then refuses.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
}

bool EqualsIgnoringCase(const std::string& text, const char* word)
{
    size_t i = 0;
    // The casts keep bytes above 127 from reaching tolower as negative numbers, for which it is
    // undefined.
    for (; i < text.size() && word[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    // Both must end together, so "Tru" and "Truex" do not match "True".
    return i == text.size() && !word[i];
}

// Succeeds only when the whole text is one number in T's range: "12x" stops before the end, and
// 2147483648 overflows an int32_t. Empty text and a lone "+" are refused too.
template <class T>
bool ParseWhole(const std::string& text, T& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a minus sign but no plus sign, so the plus is stepped over here.
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    return begin != end && result.ec == std::errc() && result.ptr == end;
}

const std::u16string_view kTypeTags[] = {u"System.String", u"System.Int32", u"System.Single", u"System.Boolean"};

// The type tag that text begins with; empty when none does.
std::u16string_view LeadingTypeTag(std::u16string_view text)
{
    // Compares the beginning only, so a tag with damaged text behind it is still found. No tag is
    // the beginning of another, so their order does not matter.
    for (std::u16string_view tag : kTypeTags)
        if (text.substr(0, tag.size()) == tag)
            return tag;
    return {};
}

// A character changed by damage takes the place of one: a separator with a
// changed character is three characters long, like a whole one.
constexpr size_t kSeparatorLength = 3;

}

// Loads the file on first use. Methods that touch the table call this first, because the load
// clears the table and would discard anything put there before it.
void NewPlayerPrefs::EnsureCreated()
{
    if (created)
        return;
    // Set before the load, since Deserialize and its helpers call EnsureCreated again and would
    // otherwise recurse without end.
    created = true;
    playerPrefsHashtable.clear();
    hashTableChanged = false;
    serializedOutput = "";
    serializedInput = "";
    keepFile = false;
    damagedEntries = 0;
    const GameEngine& engine = GetGameEngine();
    fileName = (engine.persistentDataPath ? engine.persistentDataPath() : vx::String("")) + "/PlayerPrefs.txt";
    const std::string path = fileName.ToUTF8();
    std::string bytes;
    RemoveStalePrefsTemporaries(path);
    // With no file the table starts empty and keepFile stays false, so a later Flush may create
    // one.
    const PrefsFileRead read = ReadPrefsFile(path, bytes);
    if (read == PrefsFileRead::Absent)
        return;
    if (read == PrefsFileRead::Unreadable)
    {
        // The table is empty here although the file may hold entries; keepFile makes Flush throw
        // instead of replacing them.
        keepFile = true;
        ErrorString("PlayerPrefs: " + path + " exists but cannot be read; it is kept as it is and not written over");
        return;
    }
    // A byte-order mark is no part of the first key.
    const std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const std::string_view body = std::string_view(bytes).substr(bytes.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0);
    std::u16string text(vx::String(std::string(body)).View());
    // Bytes that are not UTF-8 came in as replacement characters: only the
    // copy below keeps what they were.
    int damage = vx::UTF16ToUTF8(text) == body ? 0 : 1;
    // Flush ends its text with a line break. It has to go before the loop below, which would count
    // it as damage.
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
        text.pop_back();
    // The store writes one line: a line break inside it is a damaged
    // character, and what follows it is read as well.
    for (char16_t& unit : text)
        if (unit == u'\n' || unit == u'\r')
        {
            // One character replaces one, so a separator hit by this keeps its length and
            // Deserialize can still step over it.
            unit = u'\uFFFD';
            damage += 1;
        }
    serializedInput = vx::String(std::move(text));
    Deserialize();
    // Deserialize restarts damagedEntries at 0, so the damage found in the characters is kept in a
    // local and the two are added here.
    damage += damagedEntries;
    if (damage == 0)
        return;
    // The copy is made from the raw bytes, not from the decoded text, which has already lost what
    // could not be decoded. An empty name means that no copy was made, and Flush then refuses to
    // write.
    const std::string copy = KeepPrefsFileCopy(path, ".damaged", bytes);
    keepFile = copy.empty();
    WarningString("PlayerPrefs: " + path + " is damaged (" + std::to_string(damage) +
                  " damaged entries or characters); the readable entries are kept" +
                  (copy.empty() ? ", and the file is not written over since no copy of it could be made"
                                : " and the file is copied to " + copy));
}

// Drops the table without writing it, so changes not yet flushed are lost. The file is untouched
// and the next access reads it again.
void NewPlayerPrefs::Forget()
{
    created = false;
    playerPrefsHashtable.clear();
    hashTableChanged = false;
    serializedOutput = "";
    serializedInput = "";
    fileName = "";
    keepFile = false;
    damagedEntries = 0;
}

// Returns copies, so a caller may store or delete entries while walking the list.
std::vector<vx::String> NewPlayerPrefs::Keys()
{
    EnsureCreated();
    std::vector<vx::String> keys;
    keys.reserve(playerPrefsHashtable.size());
    for (const auto& entry : playerPrefsHashtable)
        keys.push_back(vx::String(entry.first));
    return keys;
}

void NewPlayerPrefs::Store(const vx::String& key, Value value)
{
    EnsureCreated();
    playerPrefsHashtable[std::u16string(key.View())] = std::move(value);
    hashTableChanged = true;
}

// The pointer leads into the table and is null for an absent key; use it before the table changes
// again.
const NewPlayerPrefs::Value* NewPlayerPrefs::Find(const vx::String& key)
{
    EnsureCreated();
    const auto found = playerPrefsHashtable.find(std::u16string(key.View()));
    return found == playerPrefsHashtable.end() ? nullptr : &found->second;
}

bool NewPlayerPrefs::HasKey(const vx::String& key) { return Find(key) != nullptr; }
void NewPlayerPrefs::SetString(const vx::String& key, const vx::String& value) { Store(key, value.IsNull() ? vx::String("") : value); }
void NewPlayerPrefs::SetInt(const vx::String& key, int32_t value) { Store(key, value); }
void NewPlayerPrefs::SetFloat(const vx::String& key, float value) { Store(key, value); }
void NewPlayerPrefs::SetBool(const vx::String& key, bool value) { Store(key, value); }

// Any kind of value is given as text, so a stored int 5 reads as "5" where GetFloat would throw.
vx::String NewPlayerPrefs::GetString(const vx::String& key)
{
    const Value* value = Find(key);
    return value ? ValueText(*value) : vx::String();
}

vx::String NewPlayerPrefs::GetString(const vx::String& key, const vx::String& defaultValue)
{
    if (const Value* value = Find(key))
        return ValueText(*value);
    // A missing key is created with the default. A null default is stored as empty text but
    // returned as it was passed.
    SetString(key, defaultValue);
    return defaultValue;
}

// A null defaultValue means that the caller gave none: a missing key then yields 0 or false and
// nothing is stored. With a default, the miss stores it and marks the table as changed.
template <class T>
T NewPlayerPrefs::GetTyped(const vx::String& key, const T* defaultValue)
{
    const Value* value = Find(key);
    if (!value)
    {
        if (!defaultValue)
            return T();
        Store(key, *defaultValue);
        return *defaultValue;
    }
    // The stored type must match exactly, with no conversion between numbers: SetInt("a", 5)
    // followed by GetFloat("a") throws.
    if (const T* typed = std::get_if<T>(value))
        return *typed;
    throw vx::InvalidCastException("Specified cast is not valid.");
}

// The type is spelled out because it cannot be deduced from nullptr.
int32_t NewPlayerPrefs::GetInt(const vx::String& key) { return GetTyped<int32_t>(key, nullptr); }
int32_t NewPlayerPrefs::GetInt(const vx::String& key, int32_t defaultValue) { return GetTyped(key, &defaultValue); }
float NewPlayerPrefs::GetFloat(const vx::String& key) { return GetTyped<float>(key, nullptr); }
float NewPlayerPrefs::GetFloat(const vx::String& key, float defaultValue) { return GetTyped(key, &defaultValue); }
bool NewPlayerPrefs::GetBool(const vx::String& key) { return GetTyped<bool>(key, nullptr); }
bool NewPlayerPrefs::GetBool(const vx::String& key, bool defaultValue) { return GetTyped(key, &defaultValue); }

void NewPlayerPrefs::DeleteKey(const vx::String& key)
{
    // Loading comes first: erasing from a table not yet read would let the later load bring the
    // key back.
    EnsureCreated();
    playerPrefsHashtable.erase(std::u16string(key.View()));
}

void NewPlayerPrefs::DeleteAll()
{
    EnsureCreated();
    playerPrefsHashtable.clear();
}

vx::String NewPlayerPrefs::ValueText(const Value& value)
{
    struct Text
    {
        vx::String operator()(const vx::String& text) const { return text; }
        vx::String operator()(int32_t number) const { return vx::String(std::to_string(number)); }
        vx::String operator()(float number) const
        {
            char digits[32];
            // Without a precision, to_chars writes the shortest text that reads back as the same
            // float, such as "0.1" for 0.1f. It adds no terminator, hence the explicit length.
            const auto result = std::to_chars(digits, digits + sizeof digits, number);
            return vx::String(digits, size_t(result.ptr - digits));
        }
        vx::String operator()(bool flag) const { return flag ? "True" : "False"; }
    };
    return std::visit(Text(), value);
}

const char* NewPlayerPrefs::TypeTag(const Value& value)
{
    static const char* const kTags[] = {"System.String", "System.Int32", "System.Single", "System.Boolean"};
    // The tags must stand in the order of Value's alternatives, since the index picks the tag; a
    // type added to Value needs an entry here, in kTypeTags and in GetTypeValue.
    return kTags[value.index()];
}

// Turns "a:b;c" into "a\:b\;c". Backslashes are not escaped themselves, yet "\:" survives the
// round trip: it becomes "\\:", and the way back removes only the backslash next to the colon.
vx::String NewPlayerPrefs::EscapeNonSeperators(const vx::String& text)
{
    EnsureCreated();
    return ReplaceAll(ReplaceAll(std::u16string(text.View()), u":", u"\\:"), u";", u"\\;");
}

vx::String NewPlayerPrefs::DeEscapeNonSeperators(const vx::String& text)
{
    EnsureCreated();
    return ReplaceAll(ReplaceAll(std::u16string(text.View()), u"\\:", u":"), u"\\;", u";");
}

// Reads a value's text as the type its tag names. On false, value is left as it was.
bool NewPlayerPrefs::GetTypeValue(const vx::String& typeTag, const vx::String& valueText, Value& value)
{
    EnsureCreated();
    const std::string text = valueText.ToUTF8();
    const std::u16string_view tag = typeTag.View();
    if (tag == u"System.String")
    {
        value = valueText.IsNull() ? vx::String("") : valueText;
        return true;
    }
    if (tag == u"System.Int32")
    {
        int32_t number = 0;
        // The whole text must be the number, so " 12 " gives 12 while "1.5" is refused.
        if (!ParseWhole(Trimmed(text), number))
            return false;
        value = number;
        return true;
    }
    if (tag == u"System.Boolean")
    {
        const std::string word = Trimmed(text);
        // Only the two words count; "1" or an empty text is damage, not false.
        if (!EqualsIgnoringCase(word, "True") && !EqualsIgnoringCase(word, "False"))
            return false;
        value = EqualsIgnoringCase(word, "True");
        return true;
    }
    if (tag == u"System.Single")
    {
        float number = 0;
        if (!ParseWhole(Trimmed(text), number))
            return false;
        value = number;
        return true;
    }
    ErrorString("Unsupported type: " + typeTag.ToUTF8());
    return false;
}

// Adds to the table without clearing it; where a key occurs twice, the later entry wins.
void NewPlayerPrefs::Deserialize()
{
    EnsureCreated();
    damagedEntries = 0;
    // Empty input holds no entries. Split would still return one empty piece, which would count as
    // damaged.
    if (serializedInput.Length() == 0)
        return;
    // The pieces point into serializedInput, which must not change while the loop runs.
    const std::vector<std::u16string_view> entries = Split(serializedInput.View(), PARAMETERS_SEPERATOR.View());
    for (size_t e = 0; e < entries.size(); ++e)
    {
        std::vector<std::u16string_view> parts = Split(entries[e], KEY_VALUE_SEPERATOR.View());
        if (parts.size() != 3)
            WarningString("PlayerPrefs::Deserialize() parameterContent has " + std::to_string(parts.size()) + " elements");
        // Parts are read three at a time as key, value and tag. An entry the
        // store never writes (fewer than three parts, a tag it does not
        // know, a value not of its tag's kind) is left out; the rest loads.
        bool damaged = false;
        size_t i = 0;
        // If the separator between two entries is damaged, they arrive as five parts: k1, v1, tag1
        // with three stray characters and k2, v2, tag2. The first round stores k1, cuts part 2
        // down to "k2" and sets i to 2; the second reads parts 2 to 4 and ends at 5. Both entries
        // load, and the piece counts as damaged once.
        while (i + 2 < parts.size())
        {
            const std::u16string_view tagPart = parts[i + 2];
            const std::u16string_view tag = LeadingTypeTag(tagPart);
            Value value;
            if (tag.empty())
            {
                // Reports the tag it does not know.
                GetTypeValue(vx::String(std::u16string(tagPart)), vx::String(""), value);
                damaged = true;
                break;
            }
            // Unescaping waits until after the splitting, as escaped characters must not be taken
            // for separators. A refused value costs only its own entry; the loop still looks for
            // the next one.
            if (GetTypeValue(vx::String(std::u16string(tag)), DeEscapeNonSeperators(vx::String(std::u16string(parts[i + 1]))),
                             value))
                playerPrefsHashtable[std::u16string(DeEscapeNonSeperators(vx::String(std::u16string(parts[i]))).View())] =
                    std::move(value);
            else
                damaged = true;
            const size_t extra = tagPart.size() - tag.size();
            if (extra == 0)
            {
                i += 3;
                continue;
            }
            // After the tag stands a damaged separator and the next entry's
            // key, or a damaged line end; anything else leaves no telling
            // where the next entry starts.
            damaged = true;
            // A tail shorter than a separator, or one with no part after it, cannot hold a next
            // key. The entry just read stays in the table and the rest of the piece is dropped.
            if (i + 3 < parts.size() && extra >= kSeparatorLength)
            {
                parts[i + 2] = tagPart.substr(tag.size() + kSeparatorLength);
                i += 2;
            }
            else
                i = parts.size();
        }
        // Parts left over are damage too: two parts never enter the loop and leave i at 0, four
        // leave it at 3.
        if (damaged || i != parts.size())
            damagedEntries += 1;
    }
}

// Appends to whatever serializedOutput already holds, which is why Flush empties it after taking
// the text.
void NewPlayerPrefs::Serialize()
{
    EnsureCreated();
    std::u16string line(serializedOutput.View());
    for (const auto& [key, value] : playerPrefsHashtable)
    {
        // The separator goes between entries only; one at the end would come back from Split as an
        // empty, damaged entry.
        if (!line.empty())
            line += PARAMETERS_SEPERATOR.View();
        line += EscapeNonSeperators(vx::String(key)).View();
        line += KEY_VALUE_SEPERATOR.View();
        line += EscapeNonSeperators(ValueText(value)).View();
        line += KEY_VALUE_SEPERATOR.View();
        line += vx::String(TypeTag(value)).View();
    }
    serializedOutput = vx::String(std::move(line));
}

void NewPlayerPrefs::Flush()
{
    EnsureCreated();
    // With nothing changed there is no write and no exception, even for a file that must be kept.
    if (!hashTableChanged)
        return;
    const std::string path = fileName.ToUTF8();
    if (keepFile)
    {
        WarningString("PlayerPrefs::Flush() refused: " + path + " could not be read or copied and is not written over");
        throw vx::Exception(vx::String("Could not write " + path));
    }
    Serialize();
    const std::string text = serializedOutput.ToUTF8() + "\n";
    // Emptied before the write, so that a failed write leaves no text behind for the next
    // Serialize to append to.
    serializedOutput = "";
    // Each outcome but Written ends in an exception. The table and hashTableChanged stay as they
    // are then, so a later Flush tries again.
    switch (WritePrefsFileAtomically(path, text))
    {
    case PrefsFileWrite::Written: return;
    case PrefsFileWrite::NotOpened:
        WarningString("PlayerPrefs::Flush() opening file for writing failed: " + path);
        throw vx::Exception(vx::String("Could not open " + path + " for writing"));
    case PrefsFileWrite::NotWritten: break;
    }
    WarningString("PlayerPrefs::Flush() writing file failed: " + path);
    throw vx::Exception(vx::String("Could not write " + path));
}

VX_REGISTER_CLASS(NewPlayerPrefs, "", "Assembly-CSharp.dll")
{
    VX_METHOD(HasKey);
    VX_METHOD(SetString);
    VX_METHOD(SetInt);
    VX_METHOD(SetFloat);
    VX_METHOD(SetBool);
    // Two functions are registered under the one name GetString, with and without a default.
    VX_METHOD_NAMED(GetStringDefault, "GetString");
    VX_METHOD_NAMED(GetStringOnly, "GetString");
    // The function type picks the overload, as the bare name would be ambiguous.
    VX_OVERLOAD(GetInt, int32_t (*)(const vx::String&, int32_t));
    VX_OVERLOAD(GetInt, int32_t (*)(const vx::String&));
    VX_OVERLOAD(GetFloat, float (*)(const vx::String&, float));
    VX_OVERLOAD(GetFloat, float (*)(const vx::String&));
    VX_OVERLOAD(GetBool, bool (*)(const vx::String&, bool));
    VX_OVERLOAD(GetBool, bool (*)(const vx::String&));
    VX_METHOD(DeleteKey);
    VX_METHOD(DeleteAll);
    VX_METHOD(Flush);
    VX_METHOD(Serialize);
    VX_METHOD(Deserialize);
    VX_METHOD(EscapeNonSeperators);
    VX_METHOD(DeEscapeNonSeperators);
    VX_FIELD(hashTableChanged);
    VX_FIELD(serializedOutput);
    VX_FIELD(serializedInput);
    VX_FIELD(fileName);
}
