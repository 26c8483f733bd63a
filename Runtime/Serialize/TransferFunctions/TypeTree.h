// TypeTree: one node per transferred field of a class, with its name, type
// name, stream byte size and flags, and where it lies in the object the
// tree was built from. Also the dotted-path lookup over a tree, the
// metadata string reader, and the registry of allowed field renames.
#pragma once

#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class TypeTree
{
public:
    typedef std::list<TypeTree> TypeTreeList;

    TypeTree() = default;
    // Copies every field; the copied children point at the copy.
    TypeTree(const TypeTree& other);
    // Deep-copies the children and the description fields; this node's
    // byte offset, field address and parent stay as they are.
    TypeTree& operator=(const TypeTree& other);

    TypeTreeList m_Children;
    TypeTree* m_Father = nullptr;
    std::string m_Type;
    std::string m_Name;
    int m_ByteSize = -1;
    int m_Index = -1;
    int m_IsArray = 0;
    int m_Version = 1;
    TransferMetaFlags m_MetaFlag = 0;
    int m_ByteOffset = -1;
    void* m_DirectPtr = nullptr;

private:
    void CopyChildren(const TypeTree& other);
};

// The node at a dotted path of field names below tree ("m_LocalPosition.x"),
// each component matched exactly against the children's names; null when a
// component matches none.
const TypeTree* FindAttributeInTypeTreeNoArrays(const TypeTree& tree, const char* path);

// Builds the tree of an object through its type-tree transfer.
void GenerateTypeTree(Object& object, TypeTree* tree, TransferInstructionFlags flags = 0);

// The text from cursor up to the first zero byte before end (or up to end);
// the cursor moves one past that byte, so past end for an unterminated
// text: the caller compares it with end before reading on.
bool ReadString(std::string& out, const uint8_t*& cursor, const uint8_t* end);

// Earlier names of fields: (type name, current field name) -> old names.
struct AllowNameConversions
{
    struct KeyLess
    {
        bool operator()(const std::pair<const char*, const char*>& a,
                        const std::pair<const char*, const char*>& b) const
        {
            const int type = strcmp(a.first, b.first);
            return type != 0 ? type < 0 : strcmp(a.second, b.second) < 0;
        }
    };
    struct NameLess
    {
        bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
    };
    typedef std::set<const char*, NameLess> OldNames;

    explicit AllowNameConversions(bool copyNames) : copyNames(copyNames) {}
    ~AllowNameConversions();
    AllowNameConversions(const AllowNameConversions&) = delete;
    AllowNameConversions& operator=(const AllowNameConversions&) = delete;

    // The old names of a field, null when none are registered.
    const OldNames* Find(const char* typeName, const char* newName) const;

    std::map<std::pair<const char*, const char*>, OldNames, KeyLess> entries;
    bool copyNames;
};

void RegisterAllowNameConversion(AllowNameConversions& registry, const char* typeName, const char* oldName,
                                 const char* newName);
// On the global registry; ignored outside start-up and shut-down.
void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName);
AllowNameConversions* GetAllowNameConversions();
void InitializeGlobalNameConversion();
void CleanupGlobalNameConversion();
