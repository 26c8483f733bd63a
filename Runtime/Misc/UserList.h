// Mutual links between an engine object that is used and the objects that
// use it, so that either side can notify the other. A UserList holds any
// number of links; a UserListNode is the one link of an object listed in at
// most one list. Every entry knows where its mirror is, so removal is a swap
// with the last entry and never a search.
#pragma once

#include "Runtime/Allocator/dynamic_array.h"

class Object;
class MessageIdentifier;
class UserList;

class UserListBase
{
public:
    // One link: the other side, and the index of the mirror entry there
    // (-1 when the other side is a node).
    struct Entry
    {
        UserListBase* other;
        int indexInOther;
    };

    Object* GetOwner() const { return m_Owner; }

protected:
    explicit UserListBase(Object* owner) : m_Owner(owner) {}
    ~UserListBase() = default;

    Object* m_Owner;
};

class UserListNode : public UserListBase
{
public:
    explicit UserListNode(Object* owner) : UserListBase(owner) {}
    // A node leaves its list before it goes.
    ~UserListNode() { Clear(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    // Removes the node from its list.
    void Clear();

    UserList* GetList() const { return m_List; }
    int GetIndex() const { return m_Index; }

private:
    friend class UserList;

    UserList* m_List = nullptr;
    int m_Index = -1;
};

class UserList : public UserListBase
{
public:
    UserList(Object* owner, MemLabelRef label) : UserListBase(owner), m_Entries(label) {}
    // A list unlinks all its sides before it goes.
    ~UserList() { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Links the node to this list, taking it out of any list it was in.
    void AddUser(UserListNode& node);
    // Links the other list and this one both ways.
    void AddUser(UserList& other);
    void RemoveIndex(int index);
    // Removes every link of this list, on both sides.
    void Clear();
    void Reserve(size_t count) { m_Entries.reserve(count); }

    // Sends the message, without data, to the owner of every linked side,
    // last entry first; entries that a receiver removes are not visited.
    void SendMessage(const MessageIdentifier& message);

    size_t GetSize() const { return m_Entries.size(); }
    const Entry& GetEntry(int index) const { return m_Entries[index]; }

private:
    dynamic_array<Entry> m_Entries;
};

// Delivers one message without data to one object: by default the game
// objects' direct dispatch; tests install a recorder (null restores the
// default).
typedef void UserListMessageSender(Object& receiver, const MessageIdentifier& message);
void SetUserListMessageSender(UserListMessageSender* sender);
