// MainF's coats and silks: every runner's coat composed from its coat
// image, saddle cloth, number cloth and an overlay, and its jockey's silks
// from a tinted ground and up to two tinted pattern layers for cap, body and
// sleeves over the silks' background. Silk colours are subtracted from
// white layer images, so a white pixel takes the colour exactly.
#include "Game/ComHorseF.h"
#include "Game/GameEngine.h"
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"

using VexelEngine::Texture2D;
using VexelEngine::TextureFormat_RGB24;
using VexelEngine::TextureFormat_RGBA32;

namespace
{
// A named image of the data folder as a texture; null when there is none.
vx::Ref<Texture2D> Load(const std::string& name)
{
    const GameEngine& engine = GetGameEngine();
    if (!engine.resourcesLoad)
        return nullptr;
    return vx::RefCast<Texture2D>(engine.resourcesLoad(vx::String(name)));
}

std::string TwoDigits(int32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

int32_t At(const vx::Ref<vx::Array<int32_t>>& values, int32_t g)
{
    return values && g >= 0 && g < values->Length() ? (*values)[g] : 0;
}
}

void MainF::CreateRunnerTextures()
{
    const size_t slots = size_t(RunV::RunnerSlots());
    TexHorse.assign(slots, nullptr);
    TexHorseHair.assign(slots, nullptr);
    TexJockey.assign(slots, nullptr);
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
        TexHorse[size_t(g)] = Texture2D::Create(128, 128, TextureFormat_RGB24, false);
    lTexShirtBG = Texture2D::Create(128, 128, TextureFormat_RGBA32, false);
    const int32_t w = lTexShirtBG->get_width(), h = lTexShirtBG->get_height();
    lTexCap0 = Texture2D::Create(w / 2, h, TextureFormat_RGBA32, false);
    lTexBody0 = Texture2D::Create(w, h / 2, TextureFormat_RGBA32, false);
    lTexSleeve0 = Texture2D::Create(w / 2, h / 2, TextureFormat_RGBA32, false);
    lTexTempCap = Texture2D::Create(w / 2, h, TextureFormat_RGBA32, false);
    lTexTempBody = Texture2D::Create(w, h / 2, TextureFormat_RGBA32, false);
    lTexTempSleeve = Texture2D::Create(w / 2, h / 2, TextureFormat_RGBA32, false);
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
        TexJockey[size_t(g)] = Texture2D::Create(w, h, TextureFormat_RGB24, false);
}

void MainF::Prepare_HorseTexture(int32_t lHorseNo)
{
    const int32_t g = lHorseNo;
    if (g < 1 || size_t(g) >= TexHorse.size())
        return;
    const int32_t coat = At(RunV::gRacHORHR, g);
    lHorseBody = Load(coat >= 1 && coat <= 12 ? "Horse0" + TwoDigits(coat) : "Horse001");
    const int32_t n = int32_t(PubF::Int(vx::Variant(PubF::Rnd() * 9.0f))) + 1;
    lHorseObj = Load("Object_0" + TwoDigits(n));
    lHorseCloth = Load("Cloth_02");
    lHorseClothNo = Load("Cloth_No" + std::to_string(g));
    vx::Ref<Texture2D>& target = TexHorse[size_t(g)];
    target = PubF::CopyTex(target, lHorseBody);
    const int32_t half = lHorseBody ? lHorseBody->get_height() / 2 : 0;
    target = PubF::CombineTex(target, lHorseCloth, 0, half);
    target = PubF::CombineTex(target, lHorseClothNo, 0, half);
    target = PubF::CombineTex(target, lHorseObj, 0, 0);
    const int32_t hair = At(RunV::gRacHORHair, g);
    TexHorseHair[size_t(g)] = Load(hair >= 1 && hair <= 6 ? "HorseHair" + std::to_string(hair) : "HorseHair1");
    TexHorse_Shadow = Load("Horse_Shadow1");
}

void MainF::Prepare_JockeyTexture(int32_t lHorseNo)
{
    const int32_t g = lHorseNo;
    if (g < 1 || size_t(g) >= TexJockey.size())
        return;
    lTexShirtBG = PubF::CopyTex(lTexShirtBG, Load("Rd_Layer0"));
    const struct
    {
        const char* word;
        vx::Ref<Texture2D>& layer;
        vx::Ref<Texture2D>& scratch;
        int32_t style, c0, c1, c2;
    } parts[] = {
        {"Cap", lTexCap0, lTexTempCap, At(RunV::gRacUserCapStyle, g), At(RunV::gRacUserCapColour0, g),
         At(RunV::gRacUserCapColour1, g), At(RunV::gRacUserCapColour2, g)},
        {"Body", lTexBody0, lTexTempBody, At(RunV::gRacUserBodyStyle, g), At(RunV::gRacUserBodyColour0, g),
         At(RunV::gRacUserBodyColour1, g), At(RunV::gRacUserBodyColour2, g)},
        {"Sleeve", lTexSleeve0, lTexTempSleeve, At(RunV::gRacUserSleeveStyle, g), At(RunV::gRacUserSleeveColour0, g),
         At(RunV::gRacUserSleeveColour1, g), At(RunV::gRacUserSleeveColour2, g)},
    };
    for (const auto& part : parts)
    {
        part.layer = PubF::CopyTex(part.layer, Load(std::string(part.word) + "0"));
        part.layer = PubF::TexAddcolor(part.layer, ComHorseF::getJockeyColor(part.c0));
        const int32_t colours[] = {part.c1, part.c2};
        for (int32_t n = 1; n <= 2; ++n)
        {
            vx::Ref<Texture2D> pattern =
                Load(std::string(part.word) + std::to_string(part.style) + "-" + std::to_string(n));
            if (!pattern)
                continue;
            part.scratch = PubF::CopyTex(part.scratch, pattern);
            part.scratch = PubF::TexAddcolor(part.scratch, ComHorseF::getJockeyColor(colours[n - 1]));
            part.layer = PubF::CombineTex(part.layer, part.scratch, 0, 0);
        }
    }
    const int32_t H = lTexShirtBG ? lTexShirtBG->get_height() : 0;
    vx::Ref<Texture2D>& silks = TexJockey[size_t(g)];
    PubF::CopyTex(silks, lTexShirtBG);
    PubF::CombineTex(silks, lTexCap0, 0, 0);
    PubF::CombineTex(silks, lTexBody0, 0, H / 2);
    PubF::CombineTex(silks, lTexSleeve0, 36, 0);
}

void MainF::ReleaseTexture()
{
    for (size_t g = 1; g < TexHorse.size(); ++g)
        TexHorse[g] = nullptr;
    for (size_t g = 1; g < TexHorseHair.size(); ++g)
        TexHorseHair[g] = nullptr;
    for (size_t g = 1; g < TexJockey.size(); ++g)
        TexJockey[g] = nullptr;
    for (TextureRef* texture : {&lTexShirtBG, &lTexCap0, &lTexBody0, &lTexSleeve0, &lTexTempCap, &lTexTempBody,
                                &lTexTempSleeve, &TexHorse_Shadow, &lHorseBody, &lHorseCloth, &lHorseClothNo,
                                &lHorseObj, &lHorseHair})
        *texture = nullptr;
    TexPhoto = nullptr;
}
