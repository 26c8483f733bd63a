// MsgBoxF: the message box's class-level state. For now it holds what the
// settings record carries (the secretary and trainer picture numbers and
// the day they were drawn) and the loading of those two pictures; the box
// itself (pages, buttons, drawing) joins this class with the message box.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

class MsgBoxF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(MsgBoxF, vx::ScriptObject)

    // Pulls the two picture numbers into their ranges (secretary 1 to 6,
    // else 2; trainer 1 to 5, else 3) and loads the pictures "MB_Girl<n>"
    // and "MB_Trainer<n>" from the game's resources; a missing resource
    // leaves its field null.
    static void LoadPeopleTexture();

    static inline int32_t gMessageGirl = 2;
    static inline int32_t gMessageTrainer = 3;
    static inline vx::String gMessageRefreshDate;
    static inline vx::Ref<vx::ScriptObject> TexMB_GirlPic;
    static inline vx::Ref<vx::ScriptObject> TexMB_TrainerPic;
};
