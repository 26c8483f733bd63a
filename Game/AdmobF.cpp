// AdmobF over the in-memory ads package, and the class's script registration.
#include "Game/AdmobF.h"

#include "Game/GameEngine.h"
#include "Game/PubF.h"
#include "Runtime/Utilities/LogAssert.h"

AdmobF::Package& AdmobF::AdsPackage()
{
    static Package package;
    return package;
}

void AdmobF::Admob_init(const vx::String&)
{
    if (!gRegisterTestDevice)
        return;
    const auto& identifier = GetGameEngine().deviceUniqueIdentifier;
    AdsPackage().testDevices.push_back(identifier ? identifier().ToUTF8() : std::string());
}

void AdmobF::Admob_createBanner(int32_t)
{
    LogString("PubF.gAdmobID=" + PubF::gAdmobID.ToUTF8());
    Package& package = AdsPackage();
    // A new banner replaces the one shown; it starts visible.
    package.banner = true;
    package.visible = true;
    package.unit = PubF::gAdmobID.ToUTF8();
    package.size = 5;
    package.position = 5;
}

void AdmobF::Admob_showBanner()
{
    Package& package = AdsPackage();
    if (package.banner)
        package.visible = true;
}

void AdmobF::Admob_destroyBanner()
{
    Package& package = AdsPackage();
    package.banner = false;
    package.visible = false;
}

void AdmobF::Admob_refreshAd() {}

void AdmobF::Draw_Banner()
{
    const Package& package = AdsPackage();
    if (!package.banner || !package.visible)
        return;
    int32_t width = 0, height = 0;
    if (PubF::TextureSize(TexAD_strip, width, height))
        PubF::DrawSimpleTexture(TexAD_strip, (960 - width) / 2, 640 - height);
}

VX_REGISTER_CLASS(AdmobF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(Admob_init);
    VX_METHOD(Admob_createBanner);
    VX_METHOD(Admob_showBanner);
    VX_METHOD(Admob_destroyBanner);
    VX_METHOD(Admob_refreshAd);
    VX_METHOD(Draw_Banner);
    VX_FIELD(gRegisterTestDevice);
}
