// What the tournament screen's files share: a range-checked read of the
// schedule and button arrays (a schedule reply, a script or a shorter new
// schedule can leave an index past an array's end), the schedule's length
// and the pages' colours.
#pragma once

#include <cstdint>

#include "Game/WinHorseF.h"
#include "ScriptAPI/VexelEngine/Color.h"

namespace winhorsef
{
inline const VexelEngine::Color kRed(1, 0, 0, 1);
inline const VexelEngine::Color kWhite(1, 1, 1, 1);
inline const VexelEngine::Color kYellow(1, 0.9215686f, 0.01568628f, 1);
inline const VexelEngine::Color kGrey(0.5f, 0.5f, 0.5f, 1);

template <class T>
T At(const vx::Ref<vx::Array<T>>& field, int32_t n)
{
    return field && n >= 0 && n < field->Length() ? (*field)[n] : T();
}

// The length of an array, 0 for none.
template <class T>
int32_t LengthOf(const vx::Ref<vx::Array<T>>& field)
{
    return field ? field->Length() : 0;
}

// The schedule's length (tournaments + 1), 0 before the first reply.
inline int32_t ScheduleLength() { return LengthOf(WinHorseF::gWHSNo); }
}  // namespace winhorsef
