// PropertyNamesSet: the property ids whose values reach one pass (its fixed
// state and its programs' uniforms), sorted and without repeats, with the
// byte total of those values. A name counts once, when it first enters.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

struct PropertyNamesSet
{
    std::vector<int> names;
    uint32_t valueSize = 0;

    // Adds the id; false when it was there already (the total is then left
    // as it was).
    bool Insert(int name, uint32_t size)
    {
        std::vector<int>::iterator at = std::lower_bound(names.begin(), names.end(), name);
        if (at != names.end() && *at == name)
            return false;
        names.insert(at, name);
        valueSize += size;
        return true;
    }
    bool Contains(int name) const { return std::binary_search(names.begin(), names.end(), name); }
    void Clear()
    {
        names.clear();
        valueSize = 0;
    }
};
