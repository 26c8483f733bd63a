// Building scenes in code for the data builder: game objects with a
// transform each, arranged in a hierarchy, added to a file builder in the
// order the player expects (a game object, its components, then its
// children), and destroyed again once written.
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Tools/DataBuilder/DataFileBuilder.h"

class MonoScript;

struct SceneNodePose
{
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    Vector3f scale = Vector3f(1, 1, 1);
};

// An active game object with a Transform at the pose, a child of parent
// (null: a root), keeping the local values.
Vexel::GameObject& CreateSceneNode(const std::string& name, Transform* parent, const SceneNodePose& pose = {});
Transform& TransformOf(Vexel::GameObject& gameObject);

// Adds the game object, its components and, depth first, its children's.
void AddHierarchy(DataFileBuilder& builder, Vexel::GameObject& root);

// Deletes the game objects of the hierarchy and their components.
void DestroyHierarchy(Vexel::GameObject& root);

// Puts a behaviour running the game's script class on holder, with the
// script asset it is bound to; the caller adds that asset to the file and
// frees it after the hierarchy. Binding needs a script manager in the
// context (ScopedScriptManager).
MonoScript& AttachGameScript(Vexel::GameObject& holder, const std::string& className);
// The two halves of it, for a script asset that many behaviours share: the
// asset of the game's script class (the caller's, as above), and a
// behaviour on holder bound to it.
MonoScript& MakeGameScript(const std::string& className);
void AttachScript(Vexel::GameObject& holder, MonoScript& script);

// The name of the object that carries the game's per-frame services in
// every game scene, and those services' classes: the server transport,
// the social-network session and its event listener (one of each in a
// scene: their state is class-level, and a second would step it twice).
extern const char* const kGameServicesObject;
extern const char* const kGameServiceBehaviours[3];
// Puts the services on holder; their script assets as AttachGameScript's.
std::vector<MonoScript*> AttachGameServices(Vexel::GameObject& holder);
