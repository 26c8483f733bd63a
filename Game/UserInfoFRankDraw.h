// What the ranking, history and best-times pages of UserInfoF share when
// they draw: pictures at their own size, texts and names with the screen's
// tint, number cells that stay empty at 0 or less, pages that load their
// own backgrounds, and reads of a table's slot that treat a slot outside
// the table as an empty row.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "Game/DataProcF.h"
#include "Game/GameEngine.h"
#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/ScreenKit.h"
#include "Game/TxtF.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace userinfo_rank
{
using VexelEngine::Color;
using Picture = vx::Ref<vx::ScriptObject>;

// A slot of a column; 0 or unset for a slot the column does not have.
template <class T>
T At(const vx::Ref<vx::Array<T>>& column, int64_t slot)
{
    if (!column || slot < 0 || slot >= column->Length())
        return T{};
    return (*column)[int32_t(slot)];
}

inline int32_t Length(const vx::Ref<vx::Array<vx::String>>& column) { return column ? column->Length() : 0; }

// Loads every picture of a page when the first one is missing (again on a
// later pass while it stays missing).
inline void LoadPage(std::initializer_list<std::pair<Picture*, const char*>> pictures)
{
    if (pictures.size() == 0 || PubF::IsLive(*pictures.begin()->first))
        return;
    const auto& load = GetGameEngine().resourcesLoad;
    for (const auto& [field, name] : pictures)
        *field = load ? load(vx::String(name)) : Picture();
}

inline void Tex(const Picture& picture, int32_t x, int32_t y) { PubF::DrawSimpleTexture(picture, x, y); }

// A table page's board, its three pictures loaded by name the first time:
// the top at (0, 0), rows pieces of the middle from rowTop every pitch, the
// bottom at bottomTop; then the logo bar and the buttons' bar over it.
struct Board
{
    Picture* top;
    const char* topName;
    Picture* row;
    const char* rowName;
    Picture* bottom;
    const char* bottomName;
};
inline void DrawBoard(const Board& board, int32_t rows, int32_t rowTop, int32_t pitch, int32_t bottomTop)
{
    LoadPage({{board.top, board.topName}, {board.row, board.rowName}, {board.bottom, board.bottomName}});
    Tex(*board.top, 0, 0);
    for (int32_t k = 0; k < rows; ++k)
        Tex(*board.row, 0, rowTop + pitch * k);
    Tex(*board.bottom, 0, bottomTop);
    HorseInfoF::DrawLogoBar();
    HorseInfoF::DrawButtonBar2();
}

inline void Text(const vx::String& text, int32_t x, int32_t y, int32_t w, int32_t h, VexelEngine::Vector3 font,
                 Color colour, int32_t alignment = 4)
{
    PubF::DrawText(text, x, y, w, h, font, colour, PubF::gDefaultColor, alignment);
}

inline void Name(const vx::String& name, int32_t x, int32_t y, int32_t w, int32_t h, int32_t size, Color colour)
{
    PubF::DrawName(name, x, y, w, h, size, colour, PubF::gDefaultColor, 4);
}

inline vx::String Decimal(int64_t value) { return PubF::CStr(vx::Variant(value)); }

// A count cell: empty for 0 or less.
inline void Count(int64_t value, int32_t x, int32_t y, int32_t w, int32_t h, VexelEngine::Vector3 font, Color colour)
{
    if (value > 0)
        Text(Decimal(value), x, y, w, h, font, colour);
}

// The page arrows: the left one past the first page, the right one below
// the page's next-page limit.
inline void Arrows(const Picture& left, const Picture& right, int32_t start, int32_t nextLimit)
{
    if (start > 10)
        Tex(left, 38, 4);
    if (start < nextLimit)
        Tex(right, 772, 4);
}

// The dark overlays of the race class tabs (INT, G1, G2, G3) over every
// tab but the chosen one: INT for class 8 international, G1 for class 8
// home, G2 for class 7, G3 for class 6.
inline void ClassTabs(int32_t raceClass, int32_t international, const Picture* const (&overlays)[4])
{
    const bool chosen[4] = {raceClass == 8 && international == 1, raceClass == 8 && international == 0,
                            raceClass == 7, raceClass == 6};
    for (int32_t t = 0; t < 4; ++t)
        if (!chosen[t])
            Tex(*overlays[t], 18 + 205 * t, 50);
}

// Whether a reply has come for a table: one of its refresh times is set.
inline bool Answered(const vx::Ref<vx::Array<vx::String>>& refreshTimes)
{
    for (int32_t b = 0; refreshTimes && b < refreshTimes->Length(); ++b)
        if (PubF::Len((*refreshTimes)[b]) > 0)
            return true;
    return false;
}

// Whether a ranking holds anybody at all.
inline bool AnyRow(const vx::Ref<vx::Array<int64_t>>& userIDs)
{
    for (int32_t r = 1; userIDs && r < userIDs->Length(); ++r)
        if ((*userIDs)[r] > 0)
            return true;
    return false;
}

// A table the server has answered without a single row says so across
// its empty rows (their rank numbers stay); while a request is out it
// waits for the answer.
inline void NoEntriesYet(bool answered, bool anyRow)
{
    static const char* const kNoEntries[] = {"No entries yet.", "暫時未有記錄。", "まだ記録がありません。",
                                             "暂时未有记录。"};
    if (answered && !anyRow && !DataProcF::gShowConnectBar)
        Text(ScreenKit::InLanguage(kNoEntries), 74, 300, 757, 44, TxtF::gFont_14_14, Color::white());
}

// Whether a row is the player's: only a player with a member id has a row.
inline bool OwnRow(int64_t rowUserID, int64_t userID) { return userID > 0 && rowUserID == userID; }
}  // namespace userinfo_rank
