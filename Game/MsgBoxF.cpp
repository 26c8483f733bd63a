// MsgBoxF pictures, the box's drawing, slide, pages and buttons, and the
// class's script registration.
#include "Game/ScreenKit.h"
#include "Game/MsgBoxF.h"

#include <vector>

#include "Game/GameEngine.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/SoundF.h"
#include "Game/TxtF.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"

using VexelEngine::Vector2;

namespace
{
// Gives null when the engine has no loader set, so each picture fetched through here may end up
// null.
vx::Ref<vx::ScriptObject> LoadResource(const vx::String& name)
{
    const auto& load = GetGameEngine().resourcesLoad;
    return load ? load(name) : nullptr;
}

// Where the box rests when down. It is the start of the slide up and the target of the slide down,
// and its exact value marks the end of closing.
const Vector2 kHidden(0, 641);
using ScreenKit::kWhite;

// What the box showed when its last button sent it down: a box that a
// caller opens while it slides out differs from it, and is shown once the
// old one is down rather than wiped with it.
struct ClosingBox
{
    std::vector<vx::String> texts;
    int32_t mode = 0;
    int32_t people = 0;
    uint32_t opened = 0;
};
// Filled when a button sends the box down, and compared with the live box once the slide has
// ended.
ClosingBox gClosing;
// Counts the boxes opened through ShowInfo, so that the same text opened
// again while the old box slides out is told apart too.
uint32_t gOpened = 0;

// Copies the texts rather than keeping a reference to gMessage, since callers overwrite that array
// in place. gMessage must exist by then; ClassInit creates it.
ClosingBox Snapshot()
{
    ClosingBox box;
    for (int32_t i = 0; i < MsgBoxF::gMessage->Length(); ++i)
        box.texts.push_back((*MsgBoxF::gMessage)[i]);
    box.mode = MsgBoxF::gMessageMode;
    box.people = MsgBoxF::gMessagePeople;
    box.opened = gOpened;
    return box;
}

bool SameBox(const ClosingBox& a, const ClosingBox& b)
{
    // Comparing the sizes here keeps the loop below within both lists.
    if (a.mode != b.mode || a.people != b.people || a.opened != b.opened || a.texts.size() != b.texts.size())
        return false;
    for (size_t i = 0; i < a.texts.size(); ++i)
        if (!(a.texts[i] == b.texts[i]))
            return false;
    return true;
}

// An index outside the array counts as absent, like a null or empty text, so callers may ask about
// the entry after the last one.
bool Present(int32_t index)
{
    if (index < 0 || index >= MsgBoxF::gMessage->Length())
        return false;
    const vx::String& text = (*MsgBoxF::gMessage)[index];
    return !text.IsNull() && !(text == vx::String(""));
}

void ButtonSound() { SoundF::SoundPlay(0, SoundF::AudBETSelect, 1, false); }
}  // namespace

// The touch areas belong to the box's resting place and do not follow the slide. Next and Back
// share one area, as their pictures share one place; gMessageButton decides which of the two a
// release means.
void MsgBoxF::ComputeButtons(float top)
{
    using PubF = ::PubF;
    const auto rect = [top](float left, float width) {
        return VexelEngine::Rect(PubF::ALeft(left), PubF::ATop(top), PubF::AWidth(width), PubF::AHeight(53));
    };
    ButNextClose = rect(689, 125);
    ButPrev = rect(564, 125);
    ButYes = rect(530, 140);
    ButNo = rect(674, 140);
}

void MsgBoxF::Start()
{
    TexLB_loading = LoadResource("LB_loading");
    TexMB_box = LoadResource("MB_box");
    TexMB_Back_box = LoadResource("MB_Back_box");
    TexMB_Back_Next_Prev_box_light = LoadResource("MB_Back_Next_Prev_box_light");
    TexMB_Next_box = LoadResource("MB_Next_box");
    TexMB_Prev_box = LoadResource("MB_Prev_box");
    TexMB_YesNo_box = LoadResource("MB_YesNo_box");
    TexMB_YesNo_No_light = LoadResource("MB_YesNo_No_light");
    TexMB_YesNo_Yes_light = LoadResource("MB_YesNo_Yes_light");
    ComputeButtons(488);
    gShowLoadingBar = false;
}

// A number out of range is replaced in the static itself, not just for this load: a gMessageGirl
// of 0 or 7 becomes 2 and loads MB_Girl2, and a gMessageTrainer of 6 becomes 3.
void MsgBoxF::LoadPeopleTexture()
{
    if (gMessageGirl < 1 || gMessageGirl > 6)
        gMessageGirl = 2;
    TexMB_GirlPic = LoadResource(vx::String("MB_Girl") + PubF::CStr(gMessageGirl));
    if (gMessageTrainer < 1 || gMessageTrainer > 5)
        gMessageTrainer = 3;
    TexMB_TrainerPic = LoadResource(vx::String("MB_Trainer") + PubF::CStr(gMessageTrainer));
}

void MsgBoxF::Draw_MsgBox() { Draw_MsgBox(Vector2(0, 380)); }

// One call advances the slide, draws the box, then handles input, in that order. A press therefore
// lights its button from the next call on, and the button state that input relies on was worked
// out earlier in the same call.
void MsgBoxF::Draw_MsgBox(Vector2 lMsgBoxUpPos)
{
    const float elapsed = RunV::gTimeElapsed;
    // Runs once per showing. The hold keeps input out until 500 units of elapsed time have passed.
    // The last answer is cleared here too, so a caller must read gMessageResult before the first
    // draw after the box has gone down.
    if (gFirstLoadPic)
    {
        gFirstLoadPic = false;
        lPressHold = 500;
        gMessageBoxClose = false;
        gMessageResult = 0;
    }
    // Two resting heights are told apart. The areas start 108 below the box's top: 380 gives 488,
    // and 568 suits a box resting at 460.
    ComputeButtons(lMsgBoxUpPos.y == 380 ? 488 : 568);
    ChangeMessageButton();
    if (!gMessageBoxClose)
        gMessageBoxVec = PubF::VectorMove(kHidden, lMsgBoxUpPos, gMessageBoxVec, 200, elapsed);
    else
    {
        gMessageBoxVec = PubF::VectorMove(lMsgBoxUpPos, kHidden, gMessageBoxVec, 200, elapsed);
        // An exact comparison, so closing ends only when VectorMove lands on kHidden itself.
        if (gMessageBoxVec.x == kHidden.x && gMessageBoxVec.y == kHidden.y)
        {
            gMessageBoxClose = false;
            gMessageNo = 1;
            gFirstLoadPic = true;
            // Nothing has changed since the button was released, so the box is finished: mode 0
            // takes its buttons away and the texts from index 1 on are emptied.
            if (SameBox(Snapshot(), gClosing))
            {
                gMessageMode = 0;
                for (int32_t i = 1; i < gMessage->Length(); ++i)
                    (*gMessage)[i] = "";
            }
            // Otherwise a caller opened a new box meanwhile: it rises from
            // here with its own texts and mode.
        }
    }
    const int32_t x = int32_t(gMessageBoxVec.x), y = int32_t(gMessageBoxVec.y);
    PubF::DrawSimpleTexture(TexMB_box, x, y);
    const vx::Ref<vx::ScriptObject>& person = gMessagePeople == 2 ? TexMB_TrainerPic : TexMB_GirlPic;
    int32_t w = 0, h = 0;
    // The height check also guards the division below. The width follows the scaled height, so the
    // figure keeps its proportions: a 200 by 400 picture scaled to 800 high is drawn 400 wide.
    if (PubF::TextureSize(person, w, h) && h > 0)
    {
        const float height = PubF::AHeight(float(h));
        VexelEngine::GUI::DrawTexture(
            VexelEngine::Rect(PubF::ALeft(float(x)), PubF::ATop(float(y - 44)), float(w) * height / float(h), height),
            vx::RefCast<VexelEngine::Object>(person), VexelEngine::ScaleMode_StretchToFill, true, 0.0f);
    }
    if (gMessageNo >= 1 && gMessageNo < gMessage->Length())
    {
        // A page is a pair of entries starting at gMessageNo. With no second text, the first is
        // drawn 8 lower and gets a taller area.
        if (!Present(gMessageNo + 1))
            PubF::DrawTextWrap((*gMessage)[gMessageNo], x + 240, y + 38, 560, 120, TxtF::gFont_14_14, kWhite,
                               PubF::gDefaultColor, 0);
        else
        {
            PubF::DrawTextWrap((*gMessage)[gMessageNo], x + 240, y + 30, 560, 100, TxtF::gFont_14_14, kWhite,
                               PubF::gDefaultColor, 0);
            PubF::DrawTextWrap((*gMessage)[gMessageNo + 1], x + 240, y + 65, 560, 100, TxtF::gFont_14_14, kWhite,
                               PubF::gDefaultColor, 0);
        }
    }
    if (gMessageButton == 1 || gMessageButton == 2)
        PubF::DrawSimpleTexture(TexMB_Next_box, x + 688, y + 107);
    if (gMessageButton == 2 || gMessageButton == 3)
        PubF::DrawSimpleTexture(TexMB_Prev_box, x + 563, y + 107);
    if (gMessageButton == 3 || gMessageButton == 4)
        PubF::DrawSimpleTexture(TexMB_Back_box, x + 688, y + 107);
    if (gMessageButton == 5)
        PubF::DrawSimpleTexture(TexMB_YesNo_box, x + 527, y + 107);
    Draw_ButtonShrink();
    if (lPressHold > 0)
        lPressHold -= elapsed;
    else if (!MouseDown())
        MouseUp();
}

// Sets which buttons show: 0 none, 1 Next, 2 Next and Prev, 3 Prev and Back, 4 Back alone, 5 Yes
// and No. With seven entries, pages start at 1, 3 and 5; page 5 gives 3 because 5 + 2 is the
// array's length.
void MsgBoxF::ChangeMessageButton()
{
    if (gMessageMode == 0)
        gMessageButton = 0;
    else if (gMessageMode == 2)
        gMessageButton = 5;
    else if (gMessageMode == 1)
    {
        if (gMessageNo == 1)
            gMessageButton = Present(3) ? 1 : 4;
        else
            gMessageButton = gMessage->Length() != gMessageNo + 2 && Present(gMessageNo + 2) ? 2 : 3;
    }
}

// Draws the lit picture over a pressed button while its timer is above zero. With 16 elapsed per
// call, a timer of 100 lasts seven draws.
void MsgBoxF::Draw_ButtonShrink()
{
    const float elapsed = RunV::gTimeElapsed;
    const int32_t x = int32_t(gMessageBoxVec.x), y = int32_t(gMessageBoxVec.y);
    struct Light
    {
        float* timer;
        const vx::Ref<vx::ScriptObject>* picture;
        int32_t left;
    };
    // Pointers to the timers let the loop below count down the statics themselves.
    const Light lights[] = {{&lSHKClose, &TexMB_Back_Next_Prev_box_light, 688},
                            {&lSHKPrev, &TexMB_Back_Next_Prev_box_light, 563},
                            {&lSHKNext, &TexMB_Back_Next_Prev_box_light, 688},
                            {&lSHKYes, &TexMB_YesNo_Yes_light, 527},
                            {&lSHKNo, &TexMB_YesNo_No_light, 669}};
    for (const Light& light : lights)
        if (*light.timer > 0)
        {
            PubF::DrawSimpleTexture(*light.picture, x + light.left, y + 107);
            *light.timer -= elapsed;
        }
}

bool MsgBoxF::MouseDown()
{
    // A point off every button, so that nothing counts as pressed while the mouse button is up.
    lPressPos = Vector2(-100, -100);
    if (VexelEngine::Input::GetMouseButton(0))
        lPressPos = VexelEngine::Event::current()->mousePosition();
    else
    {
        PubF::gButLastStr = "";
        PubF::gButInterval = 0;
    }
    isPress = false;
    if (gMessageMode == 1)
    {
        // Either timer lights the same picture at the same place, so the choice between them does
        // not show on screen.
        const bool backAndForth = gMessageButton == 2 || gMessageButton == 3;
        if (PubF::isButtonDown(ButNextClose, lPressPos.x, lPressPos.y))
            (backAndForth ? lSHKClose : lSHKNext) = 100;
        if (backAndForth && PubF::isButtonDown(ButPrev, lPressPos.x, lPressPos.y))
            lSHKPrev = 100;
    }
    else if (gMessageMode == 2)
    {
        if (PubF::isButtonDown(ButYes, lPressPos.x, lPressPos.y))
            lSHKYes = 100;
        if (PubF::isButtonDown(ButNo, lPressPos.x, lPressPos.y))
            lSHKNo = 100;
    }
    return isPress;
}

// Acts on release, not on press. The box's texts and mode stay as they are when it closes, so it
// still shows its page while sliding out.
void MsgBoxF::MouseUp()
{
    const float elapsed = RunV::gTimeElapsed;
    lPressPos = VexelEngine::Event::current()->mousePosition();
    lButtonUp = VexelEngine::Input::GetMouseButtonUp(0);
    if (!lButtonUp)
    {
        if (PubF::gDeviceType >= 1 && PubF::gDeviceType <= 4 && !VexelEngine::Input::GetMouseButton(0))
            lPressPos = Vector2(-100, -100);
        PubF::gButUpLastStr = "";
    }
    isPress = false;
    const auto release = [&](const VexelEngine::Rect& rect, const char* name) {
        return lButtonUp && PubF::isButtonUp(rect, lPressPos.x, lPressPos.y, vx::String(name), elapsed);
    };
    // The snapshot has to be taken at this moment: whatever a caller changes during the slide then
    // differs from it and survives the wipe.
    const auto closing = [] {
        gMessageBoxClose = true;
        gClosing = Snapshot();
    };
    if (gMessageMode == 1)
    {
        if (release(ButNextClose, "ButNextClose"))
        {
            if (gMessageButton == 1 || gMessageButton == 2)
                gMessageNo += 2;
            else
                closing();
            ButtonSound();
            isPress = true;
        }
        // gMessageNo may just have moved while gMessageButton still describes the old page, so one
        // release must not turn two pages. States 2 and 3 occur only past page 1, so going back
        // from 3 ends at 1.
        if (!isPress && (gMessageButton == 2 || gMessageButton == 3) && release(ButPrev, "ButPrev"))
        {
            gMessageNo -= 2;
            ButtonSound();
            isPress = true;
        }
    }
    else if (gMessageMode == 2)
    {
        if (!isPress && release(ButYes, "ButYes"))
        {
            // 1 stands for Yes and 2 for No; 0 means not answered yet. The answer is readable as
            // soon as the slide down begins.
            gMessageResult = 1;
            closing();
            ButtonSound();
            isPress = true;
        }
        if (!isPress && release(ButNo, "ButNo"))
        {
            gMessageResult = 2;
            closing();
            ButtonSound();
            isPress = true;
        }
    }
}

// Fills in the content only; Draw_MsgBox does the slide, the input hold and the clearing of the
// last result.
void MsgBoxF::ShowInfo(const vx::String& text)
{
    ++gOpened;
    gMessageMode = 1;
    gMessagePeople = 1;
    (*gMessage)[1] = text;
    // The box pages through every page that holds text: a new box shows
    // nothing of an earlier one.
    for (int32_t page = 2; page < gMessage->Length(); ++page)
        (*gMessage)[page] = "";
}

void MsgBoxF::ClassInit()
{
    gMessageMode = 0;
    gMessagePeople = 1;
    // Index 0 is never drawn, which leaves 1 to 6 for three pages of two texts. The paging
    // arithmetic depends on this odd length.
    gMessage = vx::New<vx::Array<vx::String>>(7);
    gMessageNo = 1;
    gMessageButton = 0;
    gMessageResult = 0;
    gMessageBoxVec = kHidden;
    gMessageBoxClose = false;
    gFirstLoadPic = true;
    lPressHold = 500;
    lPressPos = Vector2(0, 0);
    lButtonUp = false;
    isPress = false;
    lSHKClose = lSHKPrev = lSHKNext = lSHKYes = lSHKNo = 0;
    gShowLoadingBar = false;
    gLoadingScene = "";
    gClosing = ClosingBox();
    ForgetSceneRequest();
}

VX_REGISTER_CLASS(MsgBoxF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(Start);
    VX_METHOD(LoadPeopleTexture);
    // Draw_MsgBox has two forms, so each is registered with its signature to pick the right one.
    VX_OVERLOAD(Draw_MsgBox, void (*)());
    VX_OVERLOAD(Draw_MsgBox, void (*)(VexelEngine::Vector2));
    VX_METHOD(ChangeMessageButton);
    VX_METHOD(Draw_ButtonShrink);
    VX_METHOD(MouseDown);
    VX_METHOD(MouseUp);
    VX_METHOD(Draw_LoadingBar);
    VX_FIELD(gMessageGirl);
    VX_FIELD(gMessageTrainer);
    VX_FIELD(gMessageRefreshDate);
    VX_FIELD(TexMB_GirlPic);
    VX_FIELD(TexMB_TrainerPic);
    VX_FIELD(gMessageMode);
    VX_FIELD(gMessagePeople);
    VX_FIELD(gMessage);
    VX_FIELD(gMessageNo);
    VX_FIELD(gMessageButton);
    VX_FIELD(gMessageResult);
    VX_FIELD(gMessageBoxVec);
    VX_FIELD(gMessageBoxClose);
    VX_FIELD(gFirstLoadPic);
    VX_FIELD(TexLB_loading);
    VX_FIELD(gShowLoadingBar);
    VX_FIELD(gLoadingScene);
}
