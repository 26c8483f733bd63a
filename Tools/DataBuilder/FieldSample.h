// The behaviour of the data folder's first scene that holds a value in
// every kind of stored script field (StoredFieldsSample), and the values
// the data builder gives it.
#pragma once

#include "Tools/DataBuilder/DataFolder.h"

class StoredFieldsSample;
namespace Vexel
{
class GameObject;
}

// The game object "FieldSample" running StoredFieldsSample with the values
// of FillFieldSample.
SceneScript FieldSampleScript();

// Gives the sample its values. Its references point at the scene's root
// "GameRoot", at the root's first child ("MainCamera") and its transform;
// the object needs the script bridge (wrappers of the scene's objects).
void FillFieldSample(StoredFieldsSample& sample, Vexel::GameObject& sceneRoot);
