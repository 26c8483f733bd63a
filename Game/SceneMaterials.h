// The scenery set-up shared by the racecourse and the stable: shaders on
// named slots of an object's own materials, destroying an object by path,
// names built from a number range, and groups of like objects that draw
// with one source's material instances. Objects are found by name or by
// parent/child path; each object handled is renamed, so the next search
// for its old name finds the next one.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ScriptAPI/VexelEngine/GameObject.h"

namespace scenematerials
{
using Slots = std::vector<std::pair<int, const char*>>;
inline const char* const kTex = "Unlit/Texture";
inline const char* const kTrans = "Unlit/Transparent";

// The listed slots of the object's own materials get the shader; an object
// or slot that is not there is passed over.
void SetShaders(const vx::Ref<VexelEngine::GameObject>& object, const Slots& slots);
void DestroyAt(const std::string& path);
// "prefix" a to b, each number as its last two digits with a leading 0.
void Range(std::vector<std::string>& names, const std::string& prefix, int from, int to);
std::vector<std::string> Names(std::initializer_list<const char*> names);

// Every object named lName (renamed lName_SM1, lName_SM2, ... as found)
// draws with lSource's own material instances; with an empty name,
// lTarget does (renamed with "_SM").
void ShareSameName(const vx::Ref<VexelEngine::GameObject>& lSource, const vx::String& lName,
                   const vx::Ref<VexelEngine::GameObject>& lTarget);

struct Group
{
    std::string source;
    Slots lowLevelShaders;
    std::vector<std::string> members;
};
// The source found by its path takes its last name with "_Source", its
// low-level shaders when lowLevel, and shares its materials with every
// member. A source that is not in the scene leaves its group as it is.
void SetUpGroup(const Group& group, bool lowLevel);
}  // namespace scenematerials
