// Game objects with transforms for the data builder.
#include "Tools/DataBuilder/SceneObjects.h"

#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Tools/DataBuilder/DataFolder.h"

using Vexel::GameObject;

namespace
{
// Preorder walk shared by AddHierarchy and DestroyHierarchy: the object, its components, then each
// child's subtree. A root A with one child B gives A, A's components, B, B's components, so every
// parent comes ahead of its children. Each game object reached must have a transform, since the
// children are found through it.
void CollectHierarchy(GameObject& gameObject, std::vector<Object*>& objects)
{
    objects.push_back(&gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        objects.push_back(gameObject.GetComponentPtrAtIndex(i));
    Transform& transform = TransformOf(gameObject);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectHierarchy(transform.GetChild(i)->GetGameObject(), objects);
}
}

GameObject& CreateSceneNode(const std::string& name, Transform* parent, const SceneNodePose& pose)
{
    GameObject& gameObject =
        *static_cast<GameObject*>(Object::Produce(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject.Reset();
    gameObject.SetName(name.c_str());
    Transform& transform =
        *static_cast<Transform*>(Object::Produce(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    transform.Reset();
    gameObject.AddComponentInternal(&transform);
    if (parent != nullptr)
        transform.SetParent(parent, Transform::kNoParentOptions);
    // The pose is set after parenting, so its values are local to the parent: position (0, 1, -10)
    // under a parent at (5, 0, 0) stays (0, 1, -10) locally.
    transform.SetLocalPosition(pose.position);
    transform.SetLocalRotationSafe(pose.rotation);
    transform.SetLocalScale(pose.scale);
    gameObject.Activate();
    return gameObject;
}

Transform& TransformOf(GameObject& gameObject)
{
    return *static_cast<Transform*>(gameObject.QueryComponentTransform());
}

void AddHierarchy(DataFileBuilder& builder, GameObject& root)
{
    std::vector<Object*> objects;
    CollectHierarchy(root, objects);
    for (Object* object : objects)
        builder.AddObject(*object);
}

void DestroyHierarchy(GameObject& root)
{
    // The list is complete before the first deletion, because the walk reads the component lists
    // and transforms that are about to go.
    std::vector<Object*> objects;
    CollectHierarchy(root, objects);
    // One lock spans the whole batch; an early return added before the unlock would leave object
    // creation locked.
    LockObjectCreation();
    for (Object* object : objects)
        delete_object_internal(object);
    UnlockObjectCreation();
}

MonoScript& MakeGameScript(const std::string& className)
{
    auto& script = static_cast<MonoScript&>(*Object::Produce(MonoScript::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    script.Reset();
    script.SetName(className.c_str());
    script.Init(std::string(), className, std::string(), kScriptAssemblyNames[1], false);
    script.AwakeFromLoad(kDefaultAwakeFromLoad);
    return script;
}

// The behaviour becomes a component of holder, so DestroyHierarchy deletes it; the script is only
// pointed to and is not in that walk, which is what lets several behaviours share one.
void AttachScript(Vexel::GameObject& holder, MonoScript& script)
{
    auto& behaviour =
        static_cast<MonoBehaviour&>(*Object::Produce(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour.Reset();
    holder.AddComponentInternal(&behaviour);
    behaviour.SetScript(PPtr<MonoScript>(&script));
}

MonoScript& AttachGameScript(Vexel::GameObject& holder, const std::string& className)
{
    MonoScript& script = MakeGameScript(className);
    AttachScript(holder, script);
    return script;
}

const char* const kGameServicesObject = "GameServices";
// The length is repeated in the header's declaration, so a change here must be made there too.
const char* const kGameServiceBehaviours[3] = {"NetF", "FBF", "New_FacebookEventListener"};

std::vector<MonoScript*> AttachGameServices(Vexel::GameObject& holder)
{
    // Scripts come back in the order of kGameServiceBehaviours, newly made on each call.
    std::vector<MonoScript*> scripts;
    for (const char* className : kGameServiceBehaviours)
        scripts.push_back(&AttachGameScript(holder, className));
    return scripts;
}
