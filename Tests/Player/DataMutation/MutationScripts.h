// The scripts of the damaged folders' first scene: a rover that moves and
// reads its transform and children, then either a level changer that loads
// the next level on the second frame (the runs over the managers and the
// first scene) or a sound board that loads and plays every sound of the
// resources file (the runs aimed at the scenes' and resources' objects).
#pragma once

#include <vector>

#include "Tools/DataBuilder/DataFolder.h"

namespace MutationScripts
{
std::vector<SceneScript> FirstSceneScripts(bool changesLevel);
}
