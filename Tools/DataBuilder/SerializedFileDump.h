// What vexel-dump prints about a serialized file: its header, metadata,
// external references and object table, with the class name of every
// object and the name of named objects and game objects, which are read
// through the player's own reader, and below each script behaviour its
// stored fields by name (BehaviourFieldDump.h).
#pragma once

#include <ostream>
#include <string>

// Needs the engine's class registry. Returns false with a one-line reason
// in error when the file cannot be read or is not a valid serialized file
// (nothing is printed then), and when the player's reader reports damaged
// data in one of the objects (the file is printed, the first such object
// named in error). Takes the engine's log callback while it reads objects.
bool DumpSerializedFile(const std::string& path, std::ostream& out, std::string& error);
