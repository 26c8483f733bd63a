// MsgBoxF: the game's one modal message box and the loading bar of the
// scene change, all class-level. The box slides up from below the canvas,
// shows up to three pages of text beside the secretary or the trainer, and
// offers page buttons or a yes-or-no question; each screen draws it from
// its GUI callback after its own controls. The loading bar names the next
// scene and asks the engine for it once; a scene that is not in the game
// ends the loading bar and opens an error box instead.
//
// Sections of the sources:
//   MsgBoxF.cpp          pictures, the box's drawing and buttons
//   MsgBoxFLoading.cpp   the loading bar and the scene change
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/Vector.h"

class MsgBoxF : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(MsgBoxF, vx::ScriptObject)

    // Loads the loading picture and the box's pictures, computes the hit
    // rectangles for the usual resting place and ends any loading bar.
    static void Start();
    // Pulls the two picture numbers into their ranges (secretary 1 to 6,
    // else 2; trainer 1 to 5, else 3) and loads the pictures "MB_Girl<n>"
    // and "MB_Trainer<n>" from the game's resources; a missing resource
    // leaves its field null.
    static void LoadPeopleTexture();

    // Draws and runs the box for one GUI event, resting at (0, 380) or at
    // the place given.
    static void Draw_MsgBox();
    static void Draw_MsgBox(VexelEngine::Vector2 lMsgBoxUpPos);
    static void ChangeMessageButton();
    static void Draw_ButtonShrink();
    static bool MouseDown();
    static void MouseUp();

    // Draws the loading picture and asks the engine for gLoadingScene.
    static void Draw_LoadingBar();
    // Asks the engine for a scene once: a request for the scene already on
    // its way is not queued again. False when the game has no such scene.
    static bool RequestScene(const vx::String& lScene);

    // Opens an information box (mode 1, picture 1) with text on page 1 and
    // no other page.
    static void ShowInfo(const vx::String& text);
    // Every box field back to its initial value (tests).
    static void ClassInit();

    static inline int32_t gMessageGirl = 2;
    static inline int32_t gMessageTrainer = 3;
    static inline vx::String gMessageRefreshDate;
    static inline vx::Ref<vx::ScriptObject> TexMB_GirlPic;
    static inline vx::Ref<vx::ScriptObject> TexMB_TrainerPic;

    // 0 no box; 1 an information box paged from page 1; 2 a yes-or-no
    // question. The box sets it back to 0 when it closes.
    static inline int32_t gMessageMode = 0;
    // The picture beside the text: 2 the trainer, any other the secretary.
    static inline int32_t gMessagePeople = 1;
    // The paragraphs: page p shows entries 2p - 1 and 2p; entry 0 is never
    // shown.
    static inline vx::Ref<vx::Array<vx::String>> gMessage = vx::New<vx::Array<vx::String>>(7);
    static inline int32_t gMessageNo = 1;
    static inline int32_t gMessageButton = 0;
    // The answer of the last closed question: 1 yes, 2 no.
    static inline int32_t gMessageResult = 0;
    static inline VexelEngine::Vector2 gMessageBoxVec = VexelEngine::Vector2(0, 641);
    static inline bool gMessageBoxClose = false;
    static inline bool gFirstLoadPic = true;
    static inline float lPressHold = 500;
    static inline VexelEngine::Vector2 lPressPos;
    static inline bool lButtonUp = false;
    static inline bool isPress = false;
    static inline VexelEngine::Rect ButNextClose, ButPrev, ButYes, ButNo;
    static inline float lSHKClose = 0, lSHKPrev = 0, lSHKNext = 0, lSHKYes = 0, lSHKNo = 0;
    static inline vx::Ref<vx::ScriptObject> TexMB_box, TexMB_Back_box, TexMB_Next_box, TexMB_Prev_box, TexMB_YesNo_box,
        TexMB_Back_Next_Prev_box_light, TexMB_YesNo_Yes_light, TexMB_YesNo_No_light;

    // The loading bar.
    static inline vx::Ref<vx::ScriptObject> TexLB_loading;
    static inline bool gShowLoadingBar = false;
    static inline vx::String gLoadingScene = "";

private:
    static void ComputeButtons(float top);
    // Forgets the load on its way (a new run of the class initialiser).
    static void ForgetSceneRequest();
};
