// MsgBoxF picture loading and the class's script registration.
#include "Game/MsgBoxF.h"

#include "Game/GameEngine.h"
#include "Game/PubF.h"

namespace
{
vx::Ref<vx::ScriptObject> LoadResource(const vx::String& name)
{
    const auto& load = GetGameEngine().resourcesLoad;
    return load ? load(name) : nullptr;
}
}

void MsgBoxF::LoadPeopleTexture()
{
    if (gMessageGirl < 1 || gMessageGirl > 6)
        gMessageGirl = 2;
    TexMB_GirlPic = LoadResource(vx::String("MB_Girl") + PubF::CStr(gMessageGirl));
    if (gMessageTrainer < 1 || gMessageTrainer > 5)
        gMessageTrainer = 3;
    TexMB_TrainerPic = LoadResource(vx::String("MB_Trainer") + PubF::CStr(gMessageTrainer));
}

void MsgBoxF::ShowInfo(const vx::String& text)
{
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
    gMessagePeople = 0;
    gMessage = vx::New<vx::Array<vx::String>>(7);
    gMessageResult = 0;
}

VX_REGISTER_CLASS(MsgBoxF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(LoadPeopleTexture);
    VX_FIELD(gMessageGirl);
    VX_FIELD(gMessageTrainer);
    VX_FIELD(gMessageRefreshDate);
    VX_FIELD(TexMB_GirlPic);
    VX_FIELD(TexMB_TrainerPic);
    VX_FIELD(gMessageMode);
    VX_FIELD(gMessagePeople);
    VX_FIELD(gMessage);
    VX_FIELD(gMessageResult);
}
