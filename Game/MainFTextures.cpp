// MainF's coats and silks: every runner's coat composed from its coat
// image, saddle cloth, number cloth and an overlay, and its jockey's silks
// from a tinted ground and up to two tinted pattern layers for cap, body and
// sleeves over the silks' background. Silk colours are subtracted from
// white layer images, so a white pixel takes the colour exactly.
#include "Game/CoatAndSilks.h"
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
    // The loader is tested before it is called, so with none set every name gives null instead of
    // a failed call.
    if (!engine.resourcesLoad)
        return nullptr;
    return vx::RefCast<Texture2D>(engine.resourcesLoad(vx::String(name)));
}

// Pads only numbers below 10: 7 becomes "07" and 12 stays "12".
std::string TwoDigits(int32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Reads a runner's setting without faulting: a missing array, a negative index or one past the end
// gives 0, which the coat and hair choices below turn into their default image.
int32_t At(const vx::Ref<vx::Array<int32_t>>& values, int32_t g)
{
    return values && g >= 0 && g < values->Length() ? (*values)[g] : 0;
}
}

void MainF::CreateRunnerTextures()
{
    // Runners count from 1, so slot 0 stays null; the loops below index without a check and need
    // more slots than gNoofRacingHorse.
    const size_t slots = size_t(RunV::RunnerSlots());
    TexHorse.assign(slots, nullptr);
    TexHorseHair.assign(slots, nullptr);
    TexJockey.assign(slots, nullptr);
    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
        TexHorse[size_t(g)] = Texture2D::Create(128, 128, TextureFormat_RGB24, false);
    lTexShirtBG = Texture2D::Create(128, 128, TextureFormat_RGBA32, false);
    // The part sizes follow from the background's: at 128 by 128 the cap is 64 by 128, the body
    // 128 by 64 and a sleeve 64 by 64. Each temporary texture must match its part's size.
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

// CreateRunnerTextures must come first: until it has sized TexHorse, every number fails the range
// check and nothing is composed. The source images sit in members shared by all runners, so each
// call replaces those of the runner before.
void MainF::Prepare_HorseTexture(int32_t lHorseNo)
{
    const int32_t g = lHorseNo;
    if (g < 1 || size_t(g) >= TexHorse.size())
        return;
    const int32_t coat = At(RunV::gRacHORHR, g);
    // Coat 7 loads "Horse007" and coat 12 "Horse012"; any other number, 0 included, falls back to
    // the image of coat 1.
    lHorseBody = Load(coat >= 1 && coat <= 12 ? "Horse0" + TwoDigits(coat) : "Horse001");
    // Drawn anew on each call, so preparing the same runner twice can change its overlay. A draw
    // of 0.5 gives 4.5, cut to 4, and so "Object_005".
    const int32_t n = int32_t(PubF::Int(vx::Variant(PubF::Rnd() * 9.0f))) + 1;
    lHorseObj = Load("Object_0" + TwoDigits(n));
    lHorseCloth = Load("Cloth_02");
    lHorseClothNo = Load("Cloth_No" + std::to_string(g));
    coatsilks::ComposeCoat(TexHorse[size_t(g)], lHorseBody, lHorseCloth, lHorseClothNo, lHorseObj);
    const int32_t hair = At(RunV::gRacHORHair, g);
    // The hair image goes into its slot as loaded, with no composing. The check against TexHorse
    // covers this index too, as both were given the same length.
    TexHorseHair[size_t(g)] = Load(hair >= 1 && hair <= 6 ? "HorseHair" + std::to_string(hair) : "HorseHair1");
    TexHorse_Shadow = Load("Horse_Shadow1");
}

void MainF::Prepare_JockeyTexture(int32_t lHorseNo)
{
    const int32_t g = lHorseNo;
    if (g < 1 || size_t(g) >= TexJockey.size())
        return;
    // Each group is a style followed by its three colours. The work textures are the same for
    // every runner; only the target differs.
    coatsilks::ComposeSilks({lTexShirtBG, lTexCap0, lTexTempCap, lTexBody0, lTexTempBody, lTexSleeve0, lTexTempSleeve},
                            TexJockey[size_t(g)],
                            {At(RunV::gRacUserCapStyle, g), At(RunV::gRacUserCapColour0, g),
                             At(RunV::gRacUserCapColour1, g), At(RunV::gRacUserCapColour2, g)},
                            {At(RunV::gRacUserBodyStyle, g), At(RunV::gRacUserBodyColour0, g),
                             At(RunV::gRacUserBodyColour1, g), At(RunV::gRacUserBodyColour2, g)},
                            {At(RunV::gRacUserSleeveStyle, g), At(RunV::gRacUserSleeveColour0, g),
                             At(RunV::gRacUserSleeveColour1, g), At(RunV::gRacUserSleeveColour2, g)},
                            Load);
}

// Empties the elements but keeps the vectors' lengths, so the range checks still pass afterwards:
// CreateRunnerTextures has to run again before another runner is prepared.
void MainF::ReleaseTexture()
{
    for (size_t g = 1; g < TexHorse.size(); ++g)
        TexHorse[g] = nullptr;
    for (size_t g = 1; g < TexHorseHair.size(); ++g)
        TexHorseHair[g] = nullptr;
    for (size_t g = 1; g < TexJockey.size(); ++g)
        TexJockey[g] = nullptr;
    // The list holds addresses because a list of the references themselves would hold copies, and
    // clearing those would leave the members set.
    for (TextureRef* texture : {&lTexShirtBG, &lTexCap0, &lTexBody0, &lTexSleeve0, &lTexTempCap, &lTexTempBody,
                                &lTexTempSleeve, &TexHorse_Shadow, &lHorseBody, &lHorseCloth, &lHorseClothNo,
                                &lHorseObj, &lHorseHair})
        *texture = nullptr;
    TexPhoto = nullptr;
}
