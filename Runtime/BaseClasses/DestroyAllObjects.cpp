#include "Runtime/BaseClasses/DestroyAllObjects.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

void DestroyAllObjects()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(Object::kClassID, &objects, true);
    LockObjectCreation();
    for (Object* object : objects)
        delete_object_internal(object);
    UnlockObjectCreation();
}
