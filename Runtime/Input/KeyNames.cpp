// The key-name table: fixed names, generated ranges (world keys, keypad,
// function keys, mouse and joystick buttons), and the two lookups.
#include "Runtime/Input/KeyNames.h"

#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Word.h"

namespace
{
typedef std::vector<std::string> CodeToName;
typedef std::unordered_map<std::string, int> NameToCode;

// Both pointers are null before CreateTables and after DestroyTables, so the lookups and the setup
// test them before use.
CodeToName* gCodeToName = nullptr;
NameToCode* gNameToCode = nullptr;
bool gKeyNamesSetUp = false;

// KeyToString returns a reference, so its no-name answer needs a string that outlives the call.
const std::string kNoName;

struct FixedKeyName
{
    int code;
    const char* name;
};

// FillCodeToName indexes by these codes without a range check, so each must stay below kKeyCount.
const FixedKeyName kFixedKeyNames[] = {
    {8, "backspace"},      {9, "tab"},           {12, "clear"},        {13, "return"},
    {19, "pause"},         {27, "escape"},       {32, "space"},        {127, "delete"},
    {266, "[.]"},          {267, "[/]"},         {268, "[*]"},         {269, "[-]"},
    {270, "[+]"},          {271, "enter"},       {272, "equals"},      {273, "up"},
    {274, "down"},         {275, "right"},       {276, "left"},        {277, "insert"},
    {278, "home"},         {279, "end"},         {280, "page up"},     {281, "page down"},
    {300, "numlock"},      {301, "caps lock"},   {302, "scroll lock"}, {303, "right shift"},
    {304, "left shift"},   {305, "right ctrl"},  {306, "left ctrl"},   {307, "right alt"},
    {308, "left alt"},     {309, "right cmd"},   {310, "left cmd"},    {311, "left super"},
    {312, "right super"},  {313, "alt gr"},      {314, "compose"},     {315, "help"},
    {316, "print screen"}, {317, "sys req"},     {318, "break"},       {319, "menu"},
    {320, "power"},        {321, "euro"},        {322, "undo"},
};

// Names code first + i, made with a format taking i + offset.
void NameRange(CodeToName& names, int first, int count, const char* format, int offset)
{
    for (int i = 0; i < count; ++i)
        names[first + i] = Format(format, i + offset);
}

// The assign comes first because it sizes the table and clears old names; the writes after it only
// index. Codes that nothing names keep an empty string, which marks them as having no key.
void FillCodeToName(CodeToName& names)
{
    names.assign(kKeyCount, std::string());
    for (const FixedKeyName& key : kFixedKeyNames)
        names[key.code] = key.name;

    // Printable characters are named by themselves; '%' (37) and the
    // upper-case letters have no code.
    for (int code = 33; code <= 122; ++code)
        if (code != 37 && (code < 65 || code > 90))
            names[code] = std::string(1, static_cast<char>(code));

    NameRange(names, 160, 96, "world %d", 0);
    NameRange(names, 256, 10, "[%d]", 0);
    // The offset of 1 makes code 282 "f1" and code 296 "f15".
    NameRange(names, 282, 15, "f%d", 1);
    NameRange(names, kMouseButtonKeyBase, kMouseButtonKeyCount, "mouse %d", 0);
    NameRange(names, kJoystickButtonKeyBase, kJoystickButtonsPerJoystick, "joystick button %d", 0);
    // Joystick 0 has the generic names above, so numbering starts at 1. Joystick 2 button 3 gets
    // 330 + 20 * 2 + 3 = 373; the last, joystick 11 button 19, gets 569, the end of the table.
    for (int joystick = 1; joystick < kJoystickCount; ++joystick)
        for (int button = 0; button < kJoystickButtonsPerJoystick; ++button)
            names[kJoystickButtonKeyBase + kJoystickButtonsPerJoystick * joystick + button] =
                Format("joystick %d button %d", joystick, button);
}
}  // namespace

void KeyNames::CreateTables()
{
    if (gCodeToName == nullptr)
        gCodeToName = VX_NEW(CodeToName, kMemResource)();
    if (gNameToCode == nullptr)
        gNameToCode = VX_NEW(NameToCode, kMemResource)();
}

void KeyNames::DestroyTables()
{
    VX_DELETE(gCodeToName, kMemResource);
    VX_DELETE(gNameToCode, kMemResource);
    gCodeToName = nullptr;
    gNameToCode = nullptr;
    // Tables made again later must be filled again.
    gKeyNamesSetUp = false;
}

// Returns without setting the flag while a table is missing, so a call made too early does no harm
// to a later one. The reverse table is derived from the forward one, skipping empty names; codes
// ascend, so if two shared a name the higher would win.
void SetupKeyNameMapping()
{
    if (gKeyNamesSetUp || gCodeToName == nullptr || gNameToCode == nullptr)
        return;
    gKeyNamesSetUp = true;

    FillCodeToName(*gCodeToName);
    gNameToCode->clear();
    for (int code = 0; code < kKeyCount; ++code)
        if (!(*gCodeToName)[code].empty())
            (*gNameToCode)[(*gCodeToName)[code]] = code;
}

// Code 0 is never given a name, so 0 can only mean not found. Using find keeps a miss from
// inserting an entry.
int StringToKey(const std::string& name)
{
    if (gNameToCode == nullptr)
        return 0;
    NameToCode::const_iterator it = gNameToCode->find(name);
    return it == gNameToCode->end() ? 0 : it->second;
}

const std::string& KeyToString(int key)
{
    if (gCodeToName == nullptr || key < 0 || key >= static_cast<int>(gCodeToName->size()))
        return kNoName;
    // The reference points into the table and dies with DestroyTables; copy the string to keep it
    // longer.
    return (*gCodeToName)[key];
}
