// The engine's fixed rules on components that share a game object: which
// classes a component class requires, which it conflicts with, and which
// classes may appear more than once. The rules name classes; they are
// resolved through the class registry on the first query and hold for
// every registered subclass of a named class.
#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"

// Class ids in ascending order, without duplicates.
typedef std::vector<int, stl_allocator<int, kMemResourceId>> ComponentClassIDSet;

// The classes a component of classID needs beside it (possibly none).
const ComponentClassIDSet& FindRequiredComponentsForComponent(int classID);
// The classes that may not share a game object with a component of classID.
const ComponentClassIDSet& FindConflictingComponents(int classID);
// Whether classID itself is listed as allowed more than once; a subclass of
// a listed class is not covered.
bool DoesComponentAllowMultipleInclusion(int classID);

// Fills the tables once; each query calls it first.
void InitComponentRequirements();

// The table writers: the named class and each registered subclass get the
// other class's id; a name that is not registered makes the row empty.
void AddRequiredClassIMPL(const char* className, const char* requiredClassName);
void AddConflictingClassIMPL(const char* className, const char* conflictingClassName);

namespace ComponentRequirements
{
// The empty tables live from runtime initialisation to clean-up.
void StaticInitialize();
void StaticDestroy();
}
