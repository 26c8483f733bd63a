// User lists: linking, unlinking with mirror indices kept valid, and
// messages to the linked owners.
#include "Runtime/Misc/UserList.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Keeps links as entries that store the index of their mirror, so each change on one side is
// written to the other at once. Removal fills the gap with the last entry and corrects that
// entry's mirror. Messages go to the owners through a replaceable function pointer that is never
// null.
void SendWithoutData(Object& receiver, const MessageIdentifier& message)
{
    MessageData data;
    Vexel::SendMessageDirect(receiver, message, data);
}

UserListMessageSender* gMessageSender = SendWithoutData;
}

void SetUserListMessageSender(UserListMessageSender* sender)
{
    gMessageSender = sender != nullptr ? sender : SendWithoutData;
}

void UserListNode::Clear()
{
    if (m_List == nullptr)
        return;
    // Takes out only the list's entry, so the node's own fields are reset afterwards.
    m_List->RemoveIndex(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

void UserList::AddUser(UserListNode& node)
{
    // Must precede reading the size: the node may already be in this very list, which then
    // shrinks.
    node.Clear();
    node.m_List = this;
    node.m_Index = static_cast<int>(m_Entries.size());
    m_Entries.push_back(Entry{&node, -1});
}

void UserList::AddUser(UserList& other)
{
    const int thisIndex = static_cast<int>(m_Entries.size());
    const int otherIndex = static_cast<int>(other.m_Entries.size());
    m_Entries.push_back(Entry{&other, otherIndex});
    other.m_Entries.push_back(Entry{this, thisIndex});
}

void UserList::RemoveIndex(int index)
{
    const int last = static_cast<int>(m_Entries.size()) - 1;
    if (index < 0 || index > last)
    {
        AssertString("User list index out of range");
        return;
    }
    // Removing index 1 of 4 moves entry 3 to 1, and its mirror must now say 1.
    if (index != last)
    {
        const Entry moved = m_Entries[last];
        m_Entries[index] = moved;
        if (moved.indexInOther == -1)
            static_cast<UserListNode*>(moved.other)->m_Index = index;
        else
            static_cast<UserList*>(moved.other)->m_Entries[moved.indexInOther].indexInOther = index;
    }
    m_Entries.pop_back();
}

void UserList::Clear()
{
    // Removing a mirror may move another entry of the other list that
    // points back here; its index is updated in this list before it is read.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry& entry = m_Entries[i];
        if (entry.indexInOther == -1)
        {
            UserListNode* node = static_cast<UserListNode*>(entry.other);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
        {
            static_cast<UserList*>(entry.other)->RemoveIndex(entry.indexInOther);
        }
    }
    m_Entries.clear();
}

void UserList::SendMessage(const MessageIdentifier& message)
{
    size_t i = m_Entries.size();
    while (i > 0)
    {
        Object* receiver = m_Entries[i - 1].other->GetOwner();
        if (receiver != nullptr)
            gMessageSender(*receiver, message);
        // A receiver may shrink the list: if the first of five empties it, min(0, 4) ends the
        // loop.
        i = std::min(m_Entries.size(), i - 1);
    }
}
