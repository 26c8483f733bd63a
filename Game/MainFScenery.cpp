// MainF's racecourse scenery: the display level's removals and unlit
// shaders, the groups of like objects that share one set of material
// instances, the distance rail of the race and the winning post of its
// surface. Level 0 is the standard level; any other keeps the scene's look.
#include <string>
#include <vector>

#include "Game/MainF.h"
#include "Game/MainFSupport.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/SceneMaterials.h"
#include "ScriptAPI/VexelEngine/Renderer.h"

using namespace VexelEngine;

namespace
{
// The trailing slash lets an object's bare name be appended directly to form its full scene path.
const char* const kBuilding = "PlayGround_HK_SaiTin_Building/";
const char* const kTrack = "PlayGround_HK_SaiTin_Track/";
const char* const kOutside = "PlayGround_HK_SaiTin_OutsideGround/";

// The level is read afresh on each call, so the removals in SetDisplayLevel and the branches in
// the Prepare methods agree only while gDisplayLevel stays the same between them.
bool LowLevel() { return PubF::gDisplayLevel == 0; }

using mainf::RendererOf;
using scenematerials::DestroyAt;
using scenematerials::Group;
using scenematerials::kTex;
using scenematerials::kTrans;
using scenematerials::Names;
using scenematerials::Range;
using scenematerials::SetShaders;
using scenematerials::Slots;

// Adds the current level to the group, so callers describe source, slots and members once for both
// levels. Groups with empty slots are passed only when the level is not 0.
void SetUpGroup(MainF&, const Group& group) { scenematerials::SetUpGroup(group, LowLevel()); }
}

// Takes no account of the display level, unlike the group set-up used elsewhere here.
void MainF::SharedMaterialSameName(vx::Ref<GameObject> lSource, vx::String lName, vx::Ref<GameObject> lTarget)
{
    scenematerials::ShareSameName(lSource, lName, lTarget);
}

// Two of the objects removed here, the white plants, also belong to a group in Prepare_Building,
// which tests the same level before using them.
void MainF::SetDisplayLevel()
{
    // Copied into std::string because two C string pointers cannot be joined with +.
    const std::string building = kBuilding, track = kTrack, outside = kOutside;
    if (LowLevel())
    {
        for (const std::string& path : {std::string("FootHole"), building + "Box3583", building + "WindowsHouse01",
                                        building + "OutsideBdg_whiteplant1", building + "OutsideBdg_whiteplant2"})
            DestroyAt(path);
        const Slots both = {{0, kTex}, {1, kTex}};
        // Each entry pairs a full path with its material slots and the shader for each. Slots are
        // chosen one by one: the bleachers take kTrans in slot 1 and kTex in the other four.
        const std::vector<std::pair<std::string, Slots>> changes = {
            {building + "BleachersStartPoint01", {{0, kTex}, {1, kTrans}, {2, kTex}, {3, kTex}, {4, kTex}}},
            {building + "Box09", {{0, kTex}}},
            {building + "Box10", both},
            {building + "Box13", both},
            {building + "Box3585", both},
            {building + "Object05", both},
            {building + "Object06", {{0, kTex}}},
            {building + "TV07", {{0, kTex}}},
            {outside + "OutSideGround02", both},
            {track + "Lugger_W_Race1000", {{0, kTex}}},
            {track + "Lugger_W_Race1800", {{0, kTex}}},
        };
        for (const auto& [path, slots] : changes)
            SetShaders(GameObject::Find(vx::String(path)), slots);
    }
    // Outside the level test, so the winning post is treated at every level. Only a gRacLand of 1
    // selects the post under the track; any other value selects the dirt one.
    const std::string post = RunV::gRacLand == 1 ? track + "WinPointOBJ_share/" : std::string("WinPointOBJ_share_Dirt/");
    SetShaders(GameObject::Find(vx::String(post + "WinPointObj_A")), {{0, kTrans}});
    SetShaders(GameObject::Find(vx::String(post + "WinPointOBJ_BFlower")), {{0, kTrans}});
}

// All the boards are removed at level 0; at other levels BackBoard600 is the source for the other
// six.
void MainF::Prepare_BlackBoard()
{
    const std::string building = kBuilding;
    if (LowLevel())
    {
        for (const char* board :
             {"BackBoard600", "BackBoard800", "BackBoard1000", "BackBoard1200", "BackBoard1600", "BackBoard1800",
              "BackBoard1801"})
            DestroyAt(building + board);
        // The group's source is among the boards just removed, so the set-up below must not be
        // reached.
        return;
    }
    SetUpGroup(*this, {building + "BackBoard600",
                       {},
                       Names({"BackBoard800", "BackBoard1000", "BackBoard1200", "BackBoard1600", "BackBoard1800",
                              "BackBoard1801"})});
}

void MainF::Prepare_Tree()
{
    if (LowLevel())
    {
        // Every tree path begins with this object, so one removal replaces going through the
        // names.
        DestroyAt("PlayGround_HK_SaiTin_Tree");
        return;
    }
    // One group spans all seven kinds, so they share one set of materials. Kind A starts at 2
    // because its first tree is the source.
    Group trees{"PlayGround_HK_SaiTin_Tree/BillboardTreeA01", {}, {}};
    Range(trees.members, "BillboardTreeA", 2, 39);
    Range(trees.members, "BillboardTreeB", 1, 35);
    Range(trees.members, "BillboardTreeC", 1, 27);
    Range(trees.members, "BillboardTreeD", 1, 34);
    Range(trees.members, "BillboardTreeE", 1, 30);
    Range(trees.members, "BillboardTreeF", 1, 24);
    Range(trees.members, "BillboardTreeG", 1, 37);
    SetUpGroup(*this, trees);
}

// Works in batches: groups are collected, set up and cleared, with the groups that depend on the
// level handled between batches.
void MainF::Prepare_Building()
{
    const std::string b = kBuilding;
    const Slots tex0 = {{0, kTex}}, trans0 = {{0, kTrans}}, tex01 = {{0, kTex}, {1, kTex}};
    const Slots tex012 = {{0, kTex}, {1, kTex}, {2, kTex}};
    std::vector<Group> groups;
    Group trees{b + "BGTreeA001", trans0, {}};
    Range(trees.members, "BGTreeA", 2, 6);
    Range(trees.members, "BGTreeB", 1, 28);
    Range(trees.members, "BGTreeC", 1, 3);
    groups.push_back(trees);
    groups.push_back({b + "Box07", tex01,
                      Names({"Box11", "Box14", "Box3586", "Box3587", "Box3588", "Box3603", "Box3604", "Box3607",
                             "Box3612"})});
    // The prefix "Box35" with 89 gives "Box3589". The later boxes are listed by hand because their
    // run has gaps: Box3607 and Box3612 have two slots and belong to the Box07 group above.
    Group boxes{b + "Box08", tex0, {}};
    Range(boxes.members, "Box35", 89, 99);
    for (const char* box : {"Box3605", "Box3606", "Box3608", "Box3609", "Box3610", "Box3611", "Box3613", "Box3614",
                            "Box3615", "Box3616", "Box3617"})
        boxes.members.push_back(box);
    groups.push_back(boxes);
    Group bars{b + "GrassBar_00", tex0, {}};
    Range(bars.members, "GrassBar_", 1, 19);
    groups.push_back(bars);
    for (Group& group : groups)
        SetUpGroup(*this, group);
    // The vector is reused for the next batch; without this the groups already done would be set
    // up again.
    groups.clear();

    // Group 7: removed at the standard level instead.
    if (LowLevel())
        for (const char* counter : {"GreenViewCounter01", "GreenViewCounter06", "GreenViewCounter07"})
            DestroyAt(b + counter);
    else
        SetUpGroup(*this, {b + "GreenViewCounter01", {}, Names({"GreenViewCounter06", "GreenViewCounter07"})});

    Group luggers{b + "GSLowLugger_01", trans0, {}};
    Range(luggers.members, "GSLowLugger_", 2, 20);
    groups.push_back(luggers);
    // The distance markers join the light towers' group, so they follow the material of
    // LightTower00.
    Group lights{b + "LightTower00", tex0, {}};
    Range(lights.members, "LightTower", 1, 4);
    for (const char* post : {"no_point200MS", "no_point400MS", "no_point400MS01", "no_point1400MS", "Range_Grass200",
                             "Range_Grass400", "Range_Grass600", "Range_Grass601", "Range_Grass800", "Range_Grass802",
                             "Range_Grass1000", "Range_Grass1001", "Range_Grass1200", "Range_Grass1202",
                             "Range_Grass1400", "Range_Grass1600"})
        lights.members.push_back(post);
    groups.push_back(lights);
    groups.push_back({b + "OutsideBdg_Brown", tex01, {}});
    groups.push_back({b + "OutsideBgd_White", tex01, {}});
    for (Group& group : groups)
        SetUpGroup(*this, group);
    groups.clear();

    // Group 12: its source and first member are gone at the standard level.
    if (!LowLevel())
        SetUpGroup(*this, {b + "OutsideBdg_whiteplant1", {}, Names({"OutsideBdg_whiteplant2", "SPGrasswall01"})});

    Group boards{b + "OutsideBoardA01", trans0, {}};
    Range(boards.members, "OutsideBoardA", 2, 10);
    Range(boards.members, "RotateHighLugger", 1, 7);
    Range(boards.members, "SHighLugger", 1, 20);
    groups.push_back(boards);
    // The SPBuilding numbers are split by shader: 1 to 13 and 36 to 39 take kTex here, while 14 to
    // 35 and 40 take kTrans in the next group.
    Group buildings{b + "SPBuilding01", tex0, {}};
    Range(buildings.members, "SPBuilding", 2, 13);
    Range(buildings.members, "SPBuilding", 36, 39);
    groups.push_back(buildings);
    Group glass{b + "SPBuilding14", trans0, {}};
    Range(glass.members, "SPBuilding", 15, 35);
    glass.members.push_back("SPBuilding40");
    groups.push_back(glass);
    for (Group& group : groups)
        SetUpGroup(*this, group);
    groups.clear();

    // Group 16: the spectators go at the standard level; "Spectators_53"
    // keeps its own material there.
    if (LowLevel())
    {
        // Names come from the same Range helper as the shared group below, so both branches build
        // them alike.
        std::vector<std::string> spectators;
        Range(spectators, "Spectators_", 0, 47);
        for (const std::string& name : spectators)
            DestroyAt(b + name);
    }
    else
    {
        Group spectators{b + "Spectators_00", {}, {}};
        Range(spectators.members, "Spectators_", 1, 47);
        spectators.members.push_back("Spectators_53");
        SetUpGroup(*this, spectators);
    }
    groups.push_back({b + "Tower01", tex012, Names({"Tower04"})});
    groups.push_back({b + "Tower03", tex012, {}});
    groups.push_back({b + "TV05", tex01, Names({"TV06"})});
    for (Group& group : groups)
        SetUpGroup(*this, group);
}

void MainF::Prepare_OutsideGround()
{
    const std::string o = kOutside;
    // Numbers 2 to 4 are left out on purpose: 3 and 4 have two slots and form the next group, and
    // 2 gets its shaders in SetDisplayLevel at level 0.
    Group ground{o + "OutSideGround01", {{0, kTex}}, {}};
    Range(ground.members, "OutSideGround", 5, 10);
    SetUpGroup(*this, ground);
    SetUpGroup(*this, {o + "OutSideGround03", {{0, kTex}, {1, kTex}}, Names({"OutSideGround04"})});
}

// Shows the rail that fits the race distance, then sets up the rail and track groups.
void MainF::Prepare_Lugger()
{
    const std::string t = kTrack;
    ObjLugger_W_Race1000 = GameObject::Find(vx::String(t + "Lugger_W_Race1000"));
    ObjLugger_W_Race1800 = GameObject::Find(vx::String(t + "Lugger_W_Race1800"));
    // Exact comparison works because these whole numbers are held exactly in a float. At 1000 only
    // the first rail shows, at 1600 or 1800 only the second, and at 1200 neither.
    const float d = RunV::gRacDistance;
    // A rail without a renderer is skipped.
    if (vx::Ref<Renderer> rail = RendererOf(ObjLugger_W_Race1000))
        rail->set_enabled(d == 1000.0f);
    if (vx::Ref<Renderer> rail = RendererOf(ObjLugger_W_Race1800))
        rail->set_enabled(d == 1600.0f || d == 1800.0f);
    // The fields serve only as working storage here, and clearing them keeps no reference to the
    // rails after the method.
    ObjLugger_W_Race1000 = nullptr;
    ObjLugger_W_Race1800 = nullptr;

    const Slots tex01 = {{0, kTex}, {1, kTex}};
    SetUpGroup(*this, {t + "Lugger_W_RA01",
                       {{0, kTex}},
                       Names({"Lugger_W_RACorner", "Lugger_W_RA01", "Lugger_W_RB01", "Lugger_W_RC01", "Lugger_W_RD01",
                              "Lugger_W_S01", "Lugger_W_Sand_01", "Lugger_WinPoint_Grass", "Lugger_WinPoint_Sand"})});
    Group grass{t + "Track_Grass01", tex01, {}};
    Range(grass.members, "Track_Grass", 2, 38);
    SetUpGroup(*this, grass);
    Group bends{t + "Track_Grass_Rotat01", tex01, {}};
    Range(bends.members, "Track_Grass_Rotat", 2, 14);
    SetUpGroup(*this, bends);
    // The crossings stand apart from the other grass because they have a third slot, which takes
    // kTrans.
    SetUpGroup(*this, {t + "Track_Grass_Cross01", {{0, kTex}, {1, kTex}, {2, kTrans}}, Names({"Track_Grass_Cross02"})});
    Group land{t + "Track_Land01", tex01, {}};
    Range(land.members, "Track_Land", 1, 14);
    SetUpGroup(*this, land);
    Group landBends{t + "Track_Land_Rotat01", tex01, {}};
    Range(landBends.members, "Track_Land_Rotat", 2, 20);
    SetUpGroup(*this, landBends);
}
