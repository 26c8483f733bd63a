// MsgBoxF: the message box's class-level state. For now it holds what the
// settings record carries (the secretary and trainer picture numbers and
// the day they were drawn), the loading of those two pictures, and the box
// that the server replies open (its mode, picture, pages and the answer of
// a question); the box's drawing and buttons join this class with the
// message box.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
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

    // Opens an information box (mode 1, picture 1) with text on page 1 and
    // no other page.
    static void ShowInfo(const vx::String& text);
    // Every box field back to its initial value (tests).
    static void ClassInit();

    // 0 no box; 1 an information box paged from page 1; 2 a yes-or-no
    // question. The box sets it back to 0 when it closes.
    static inline int32_t gMessageMode = 0;
    // The picture beside the text: 2 the trainer, any other the secretary.
    static inline int32_t gMessagePeople = 0;
    // The pages, page n at index n from 1; index 0 is never shown.
    static inline vx::Ref<vx::Array<vx::String>> gMessage = vx::New<vx::Array<vx::String>>(7);
    // The answer of the last closed question: 1 yes, 2 no.
    static inline int32_t gMessageResult = 0;
};
