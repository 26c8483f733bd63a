// ListNode and List: an intrusive, circular, doubly linked list. The nodes
// live inside the objects they stand for; a list only links them and never
// allocates, owns or frees a node, so joining and leaving cost constant
// time. A node in no list has null links.
#pragma once

#include <cstddef>

template <class T>
class ListNode
{
public:
    explicit ListNode(T* data = nullptr) : m_Data(data) {}
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;
    // A node that dies while linked leaves its neighbours joined, so the
    // list never points at freed memory.
    ~ListNode() { RemoveFromList(); }

    bool IsInList() const { return m_Prev != nullptr; }
    void RemoveFromList()
    {
        if (m_Prev == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }
    // Links this node in front of pos (which must be linked or a root).
    void InsertInList(ListNode* pos)
    {
        if (this == pos)
            return;
        RemoveFromList();
        m_Prev = pos->m_Prev;
        m_Next = pos;
        m_Prev->m_Next = this;
        m_Next->m_Prev = this;
    }

    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }
    T& operator*() const { return *m_Data; }
    T* operator->() const { return m_Data; }
    ListNode* GetPrev() const { return m_Prev; }
    ListNode* GetNext() const { return m_Next; }

private:
    template <class>
    friend class List;

    ListNode* m_Prev = nullptr;
    ListNode* m_Next = nullptr;
    T* m_Data;
};

// Node is a ListNode<X> or a class derived from it that adds data of its
// own. The root is a node of its own: prev is the last element, next the
// first; an empty list's root points at itself.
template <class Node>
class List
{
public:
    class iterator
    {
    public:
        explicit iterator(Node* node) : m_Node(node) {}
        Node& operator*() const { return *m_Node; }
        Node* operator->() const { return m_Node; }
        iterator& operator++()
        {
            m_Node = static_cast<Node*>(m_Node->GetNext());
            return *this;
        }
        bool operator==(const iterator& other) const { return m_Node == other.m_Node; }
        bool operator!=(const iterator& other) const { return m_Node != other.m_Node; }

    private:
        Node* m_Node;
    };

    List() { MakeEmpty(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    // Leaves the remaining nodes linked to each other but not to the root.
    ~List() { m_Root.RemoveFromList(); }

    bool empty() const { return m_Root.m_Next == &m_Root; }
    size_t size() const
    {
        size_t count = 0;
        for (const auto* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            ++count;
        return count;
    }
    iterator begin() { return iterator(static_cast<Node*>(m_Root.m_Next)); }
    iterator end() { return iterator(&m_Root); }
    Node& front() { return static_cast<Node&>(*m_Root.m_Next); }
    Node& back() { return static_cast<Node&>(*m_Root.m_Prev); }

    // Unlinks the node from wherever it is, then makes it the last element.
    void push_back(Node& node) { node.InsertInList(&m_Root); }
    void push_front(Node& node) { node.InsertInList(m_Root.m_Next); }

    // Moves the first element (the list must not be empty) to the end of
    // other and returns it. A walk that lets members leave under it moves
    // them one by one: done with the links in hand, a step is a few plain
    // stores, with no link read back from memory it was just written to.
    Node& move_front_to_back(List& other)
    {
        auto* node = m_Root.m_Next;
        auto* after = node->m_Next;
        auto* last = other.m_Root.m_Prev;
        m_Root.m_Next = after;
        after->m_Prev = &m_Root;
        node->m_Prev = last;
        node->m_Next = &other.m_Root;
        last->m_Next = node;
        other.m_Root.m_Prev = node;
        return static_cast<Node&>(*node);
    }

    // Appends every element of other, in order, and leaves other empty.
    void append(List& other)
    {
        if (other.empty())
            return;
        auto* first = other.m_Root.m_Next;
        auto* last = other.m_Root.m_Prev;
        other.MakeEmpty();
        first->m_Prev = m_Root.m_Prev;
        last->m_Next = &m_Root;
        m_Root.m_Prev->m_Next = first;
        m_Root.m_Prev = last;
    }

    void swap(List& other)
    {
        List temp;
        temp.append(*this);
        append(other);
        other.append(temp);
    }

    // Unlinks every element, clearing its links.
    void clear()
    {
        while (!empty())
            m_Root.m_Next->RemoveFromList();
    }

private:
    void MakeEmpty()
    {
        m_Root.m_Prev = &m_Root;
        m_Root.m_Next = &m_Root;
    }

    Node m_Root;
};
