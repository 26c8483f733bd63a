#include "Runtime/BaseClasses/DestroyAllObjects.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

void DestroyAllObjects()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(Object::kClassID, &objects, true);
    // An object's destructor may destroy objects it owns (a terrain's baked
    // maps): each one is looked up again by its id before it is destroyed,
    // so that none is destroyed twice.
    std::vector<int> instanceIDs;
    instanceIDs.reserve(objects.size());
    for (Object* object : objects)
        instanceIDs.push_back(object->GetInstanceID());
    LockObjectCreation();
    for (int instanceID : instanceIDs)
        if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
            delete_object_internal(object);
    UnlockObjectCreation();
}
