// VectorMap: a map kept as one contiguous vector of (key, value) pairs in
// ascending key order (by operator<), one pair per key. Lookups halve the
// range; inserting keeps the order, and an existing key keeps its value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class K, class V>
class VectorMap
{
public:
    typedef K key_type;
    typedef V mapped_type;
    typedef std::pair<K, V> value_type;
    typedef typename std::vector<value_type>::iterator iterator;
    typedef typename std::vector<value_type>::const_iterator const_iterator;

    size_t size() const { return m_Pairs.size(); }
    bool empty() const { return m_Pairs.empty(); }
    void clear() { m_Pairs.clear(); }

    iterator begin() { return m_Pairs.begin(); }
    iterator end() { return m_Pairs.end(); }
    const_iterator begin() const { return m_Pairs.begin(); }
    const_iterator end() const { return m_Pairs.end(); }

    iterator find(const K& key)
    {
        const iterator it = LowerBound(key);
        return it != end() && !(key < it->first) ? it : end();
    }
    const_iterator find(const K& key) const { return const_cast<VectorMap*>(this)->find(key); }

    // The pair with the key and whether it was added; an existing key is
    // left as it is.
    std::pair<iterator, bool> insert(const value_type& pair)
    {
        // Pairs that arrive in key order (as when read back) go to the end
        // without a search.
        if (m_Pairs.empty() || m_Pairs.back().first < pair.first)
        {
            m_Pairs.push_back(pair);
            return {end() - 1, true};
        }
        const iterator it = LowerBound(pair.first);
        if (it != end() && !(pair.first < it->first))
            return {it, false};
        return {m_Pairs.insert(it, pair), true};
    }

    V& operator[](const K& key) { return insert(value_type(key, V())).first->second; }

    // The number of pairs removed (0 or 1).
    size_t erase(const K& key)
    {
        const iterator it = find(key);
        if (it == end())
            return 0;
        m_Pairs.erase(it);
        return 1;
    }
    iterator erase(iterator it) { return m_Pairs.erase(it); }

    bool operator==(const VectorMap& other) const { return m_Pairs == other.m_Pairs; }

private:
    iterator LowerBound(const K& key)
    {
        return std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                                [](const value_type& pair, const K& k) { return pair.first < k; });
    }

    std::vector<value_type> m_Pairs;
};
