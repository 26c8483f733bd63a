// The text catalogue's class initialiser, the language load, the text scale
// vectors and the applying of a text set; its script class.
#include "Game/TxtF.h"

#include "Game/PubF.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

using VexelEngine::Vector3;

// Indices 1 to 4 match the language numbers that Init_Text switches on, and each text starts with
// its own index digit. Index 0 is null because languages count from 1, and language 5 has no
// entry.
const char* const TxtF::kDisplayLangOnly[5] = {
    nullptr,
    "1Display english language only",
    "2地區只提供〔\uF87F繁體中文〕\uF87F顯示",
    "3日本語表示",
    "4地区只提供〔简体中文〕\uF87F显示",
};

// The guard matters for more than speed: a second pass would blank every TEXT field and replace
// the arrays, losing a text set already applied.
void TxtF::ClassInit()
{
    // Initialised with a constant, so the flag is valid even when a static initialiser in another
    // file calls in first.
    static bool done = false;
    if (done)
        return;
    done = true;
    const vx::String empty("");
#define VX_TXTF_INIT_TEXT(name) name = empty;
#define VX_TXTF_INIT_ARRAY(name, length) name = vx::New<vx::Array<vx::String>>(length);
// Takes the UNSET and FONT names and expands to nothing, so those fields keep their
// default-constructed values here.
#define VX_TXTF_LEAVE(...)
    VX_TXTF_FIELDS(VX_TXTF_INIT_TEXT, VX_TXTF_INIT_ARRAY, VX_TXTF_LEAVE, VX_TXTF_LEAVE)
#undef VX_TXTF_INIT_TEXT
#undef VX_TXTF_INIT_ARRAY
#undef VX_TXTF_LEAVE
}

namespace
{
// The class initialiser runs before the first use of any field.
[[maybe_unused]] const bool sClassInitialised = (TxtF::ClassInit(), true);
}

// Copies the set into the catalogue by position: m_Texts[i] is the string for m_Entries[i]. A
// field that the table does not name keeps the text of the set applied before.
void TxtF::TextSet::Apply()
{
    // Needed before the loop below, because array entries write into arrays that only ClassInit
    // creates.
    ClassInit();
    if (m_Texts.empty())
    {
        m_Texts.reserve(m_Entries.size());
        for (const TextEntry& entry : m_Entries)
            m_Texts.emplace_back(entry.value);
    }
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const TextEntry& entry = m_Entries[i];
        // Each TextEntry constructor fills either text or array, so a null text means an array
        // element. The entry holds the address of the array field, not the array, so a table may
        // be built before the array exists.
        if (entry.text != nullptr)
            *entry.text = m_Texts[i];
        else
            (**entry.array)[entry.element] = m_Texts[i];
    }
}

void TxtF::Init_Text()
{
    Init_Font(PubF::gLang);
    switch (PubF::gLang)
    {
        case 1: Init_EnglishText(); break;
        case 2: Init_ChineseText(); break;
        case 3: Init_JapaneseText(); break;
        case 4: Init_SimpChineseText(); break;
        // The text call does nothing for 5, but Init_Font has already switched the scale vectors,
        // so the earlier texts are then drawn with the Japanese scales.
        case 5: Init_KoreaText(); break;
        default: break;
    }
}

void TxtF::Init_Font(int32_t lLang)
{
    gFont_1_1_2 = Vector3(1.0f, 1.0f, 2.0f);
    gFont_08_1_2 = Vector3(0.9f, 1.0f, 2.0f);
    gFont_09_1_2 = Vector3(0.9f, 1.0f, 2.0f);
    gFont_12_12_2 = Vector3(1.2f, 1.2f, 2.0f);
    gFont_15_15_2 = Vector3(1.5f, 1.5f, 2.0f);
    gFont_18_18_1 = Vector3(1.8f, 1.8f, 1.0f);

    // x, y of the eleven vectors that follow the language; z is 0 in all.
    struct LanguageFonts
    {
        // The tables below fill these members by position, so the order here must match theirs.
        // The last English pair {0.8, 1.0}, for example, lands in f1_1 and so in gFont_1_1.
        float f08_08[2], f08_08_J[2], f09_09[2], f11_12[2], f11_11[2], f11_11_J[2], f1_1_J[2], f14_14[2],
            f15_15[2], f18_18[2], f1_1[2];
    };
    static constexpr LanguageFonts kEnglish = {{0.83f, 0.85f}, {0.83f, 0.85f}, {0.9f, 0.9f}, {1.0f, 1.1f},
                                               {1.0f, 1.0f},   {1.0f, 1.0f},   {1.0f, 1.0f}, {1.15f, 1.15f},
                                               {1.3f, 1.3f},   {1.6f, 1.6f},   {0.8f, 1.0f}};
    // Both Chinese scripts.
    static constexpr LanguageFonts kChinese = {{1.15f, 1.1f}, {1.15f, 1.1f}, {1.15f, 1.1f}, {1.4f, 1.4f},
                                               {1.15f, 1.1f}, {1.15f, 1.1f}, {1.15f, 1.1f}, {1.4f, 1.4f},
                                               {1.5f, 1.5f},  {1.8f, 1.8f},  {1.0f, 1.0f}};
    // Japanese, and Korean, which has no skin of its own.
    static constexpr LanguageFonts kJapanese = {{1.15f, 1.1f}, {0.9f, 0.92f}, {1.0f, 1.0f},  {0.98f, 1.1f},
                                                {1.1f, 1.1f},  {0.85f, 1.1f}, {0.8f, 1.1f},  {1.15f, 1.15f},
                                                {1.5f, 1.5f},  {1.8f, 1.8f},  {0.75f, 1.0f}};
    const LanguageFonts* fonts = nullptr;
    switch (lLang)
    {
        case 1: fonts = &kEnglish; break;
        case 2: case 4: fonts = &kChinese; break;
        case 3: case 5: fonts = &kJapanese; break;
        // Leaves the eleven language vectors as they were and returns before the null fonts
        // pointer is used.
        default: return;
    }
    auto set = [](Vector3& vector, const float (&xy)[2]) { vector = Vector3(xy[0], xy[1], 0.0f); };
    set(gFont_08_08, fonts->f08_08);
    set(gFont_08_08_J, fonts->f08_08_J);
    set(gFont_09_09, fonts->f09_09);
    set(gFont_11_12, fonts->f11_12);
    set(gFont_11_11, fonts->f11_11);
    set(gFont_11_11_J, fonts->f11_11_J);
    set(gFont_1_1_J, fonts->f1_1_J);
    set(gFont_14_14, fonts->f14_14);
    set(gFont_15_15, fonts->f15_15);
    set(gFont_18_18, fonts->f18_18);
    set(gFont_1_1, fonts->f1_1);
}

Vector3 TxtF::Init_NameFont(int32_t lSize, int32_t lLang)
{
    // [size class - 1][column]: language 1, 2, 3, then 4 and 5.
    static constexpr float kNameFonts[6][4][2] = {
        {{0.85f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}},
        {{1.0f, 1.0f}, {1.15f, 1.1f}, {0.68f, 0.95f}, {1.15f, 1.1f}},
        {{1.15f, 1.15f}, {1.4f, 1.4f}, {1.1f, 1.2f}, {1.4f, 1.4f}},
        {{1.15f, 1.15f}, {1.4f, 1.4f}, {0.8f, 1.1f}, {1.4f, 1.4f}},
        {{1.1f, 1.1f}, {1.1f, 1.1f}, {1.1f, 1.1f}, {1.1f, 1.1f}},
        {{0.75f, 1.0f}, {1.0f, 1.0f}, {0.7f, 1.0f}, {1.0f, 1.0f}},
    };
    if (lSize < 1 || lSize > 6 || lLang < 1 || lLang > 5)
        return Vector3(0.0f, 0.0f, 0.0f);
    // Language 5 shares column 3 with language 4. Size 2 in language 3 reads row 1, column 2 and
    // gives (0.68, 0.95, 0).
    const float* xy = kNameFonts[lSize - 1][lLang == 5 ? 3 : lLang - 1];
    return Vector3(xy[0], xy[1], 0.0f);
}

// The text scale vectors and Init_NameFont stay unregistered until the
// script runtime knows the engine's Vector3 as a value type.
VX_REGISTER_CLASS(TxtF, "", "Assembly-CSharp.dll")
{
// Variadic so that the length passed with an ARRAY entry is dropped; only the name is registered.
#define VX_TXTF_REGISTER(name, ...) VX_FIELD(name);
#define VX_TXTF_SKIP(name)
    VX_TXTF_FIELDS(VX_TXTF_REGISTER, VX_TXTF_REGISTER, VX_TXTF_REGISTER, VX_TXTF_SKIP)
#undef VX_TXTF_REGISTER
#undef VX_TXTF_SKIP
    VX_METHOD(Init_Text);
    VX_METHOD(Init_Font);
    VX_METHOD(Init_EnglishText);
    VX_METHOD(Init_ChineseText);
    VX_METHOD(Init_JapaneseText);
    VX_METHOD(Init_SimpChineseText);
    VX_METHOD(Init_KoreaText);
    VX_METHOD(Main);
}
