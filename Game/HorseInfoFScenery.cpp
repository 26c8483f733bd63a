// The stable scenery's materials: in each part of the scene (the racecourse
// building and land, the track, the rest area, the stable building) source
// objects found by path take a name of their own and every object of a list
// of names draws with a source's material instances; at the low display
// level named objects switch to the unlit shaders and the particle effect
// goes. An object the scene does not hold is passed over: the steps before
// and after it still apply.
#include <string>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Game/SceneMaterials.h"

namespace
{
bool StableLowLevel() { return PubF::gDisplayLevel == 0; }

void StableLowLevelShaders(const std::string& path, const scenematerials::Slots& slots)
{
    if (StableLowLevel())
        scenematerials::SetShaders(VexelEngine::GameObject::Find(vx::String(path)), slots);
}

void StableGroup(const scenematerials::Group& group) { scenematerials::SetUpGroup(group, StableLowLevel()); }

const scenematerials::Slots kStableOwnTex = {{0, scenematerials::kTex}};
const scenematerials::Slots kStableOwnTrans = {{0, scenematerials::kTrans}};
const scenematerials::Slots kStableBothTex = {{0, scenematerials::kTex}, {1, scenematerials::kTex}};
}  // namespace

void HorseInfoF::SharedMaterialSameName(vx::Ref<VexelEngine::GameObject> source, const vx::String& name,
                                        vx::Ref<VexelEngine::GameObject> single)
{
    scenematerials::ShareSameName(source, name, single);
}

void HorseInfoF::Prepare_Building()
{
    const std::string building = "PlayGround_HK_SaiTin_Building/", outside = "PlayGround_HK_SaiTin_OutsideGround/";
    StableLowLevelShaders(building + "TV07", kStableOwnTex);
    StableLowLevelShaders(outside + "OutSideGround02", kStableBothTex);
    StableLowLevelShaders(outside + "OutSideGround03", kStableBothTex);
    StableGroup({outside + "OutSideGround09", kStableOwnTex, scenematerials::Names({"OutSideGround10"})});
    StableGroup({building + "no_point200MS", kStableOwnTex,
                 scenematerials::Names({"no_point400MS", "Range_Grass200", "Range_Grass400"})});
}

void HorseInfoF::Prepare_Track()
{
    const std::string track = "PlayGround_HK_SaiTin_Track/";
    StableGroup({track + "Lugger_WinPoint_Grass", kStableOwnTrans,
                 scenematerials::Names({"Lugger_WinPoint_Sand", "Lugger_W_S01", "Lugger_W_Sand_01"})});
    scenematerials::Group grass{track + "Track_Grass11", kStableBothTex, {}};
    scenematerials::Range(grass.members, "Track_Grass", 12, 20);
    StableGroup(grass);
    scenematerials::Group land{track + "Track_Land08", kStableBothTex, {}};
    scenematerials::Range(land.members, "Track_Land", 9, 14);
    StableGroup(land);
}

void HorseInfoF::Prepare_RestBG()
{
    if (StableLowLevel())
    {
        for (const char* path : {"Rest_BG/Barrier03", "Rest_BG/farmhouse", "Rest_BG/Plane01"})
            StableLowLevelShaders(path, kStableOwnTex);
        scenematerials::DestroyAt("Particle System");
    }
    StableGroup({"Rest_BG/Fences", kStableOwnTrans, scenematerials::Names({"Fences01"})});
    scenematerials::Group trees{"Rest_BG/HVBGTreeA_28", kStableOwnTrans, {}};
    for (int n = 28; n <= 74; ++n)
        if (n != 55 && n != 60 && n != 73)
            scenematerials::Range(trees.members, "HVBGTreeA_", n, n);
    StableGroup(trees);
}

void HorseInfoF::Prepare_Stable()
{
    const std::string stable = "StablesBuilding001/";
    StableLowLevelShaders(stable + "HorseEatsetWood", kStableOwnTex);
    StableLowLevelShaders("StablesGround", kStableOwnTex);
    StableGroup({stable + "Barrier03", kStableOwnTex, scenematerials::Names({"Box116"})});
    StableGroup({stable + "Door01",
                 {},
                 scenematerials::Names({"Door02", "Door03", "Door04", "HorseEatsetWoodLine1", "HorseEatsetWoodLine02",
                                        "Object41"})});
    StableGroup({stable + "RoomBuilding01", kStableOwnTex, scenematerials::Names({"RoomBuilding02"})});
}
