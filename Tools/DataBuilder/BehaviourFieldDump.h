// What vexel-dump prints of a script behaviour: its stored fields, by name,
// read from the object's bytes with the type tree of its script class (the
// class its script asset names, as this program registers it). Files carry
// no type trees, so the tree is the one the class makes now; where the
// bytes do not fit it (a class changed since the file was written) the
// dump says so and reads nothing outside the object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Tools/DataBuilder/SerializedFileFormat.h"

// One dump's view of the script classes: a script manager over every
// registered assembly, alive while the object lives.
class BehaviourFieldDumper
{
public:
    // path: the dumped file; the files it refers to lie in its folder.
    BehaviourFieldDumper(const std::string& path, const SerializedFileMetadata& metadata,
                         const std::vector<uint8_t>& file, uint32_t dataOffset);
    ~BehaviourFieldDumper();
    BehaviourFieldDumper(const BehaviourFieldDumper&) = delete;
    BehaviourFieldDumper& operator=(const BehaviourFieldDumper&) = delete;

    // The lines of the behaviour stored in the entry's bytes, each indented
    // by four spaces; a line that says why when its fields cannot be shown.
    // checked is set when the bytes were read with the script class's whole
    // type tree (which the player's reader cannot do without the file of
    // the script asset), and damage then to why they do not fit it, or to
    // nothing when they do.
    std::string Describe(const SerializedObjectEntry& entry, bool& checked, std::string& damage);

private:
    std::string m_Folder;
    std::string m_SelfName;
    const SerializedFileMetadata& m_Metadata;
    const std::vector<uint8_t>& m_File;
    uint32_t m_DataOffset;
    class Object* m_Manager = nullptr;
};

// The lines that the type tree's nodes read from the bytes, one per field
// (nested fields indented below their owner, array elements by index);
// false with the reason in error when the bytes end inside a field, or do
// not end where the tree does.
class TypeTree;
bool DescribeBytesByTypeTree(const TypeTree& tree, const uint8_t* data, size_t size, std::string& lines,
                             std::string& error);
