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

VX_REGISTER_CLASS(MsgBoxF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(LoadPeopleTexture);
    VX_FIELD(gMessageGirl);
    VX_FIELD(gMessageTrainer);
    VX_FIELD(gMessageRefreshDate);
    VX_FIELD(TexMB_GirlPic);
    VX_FIELD(TexMB_TrainerPic);
}
