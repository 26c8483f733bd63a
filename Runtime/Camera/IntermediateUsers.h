// IntermediateUsers: the one-frame renderers that draw an asset (a mesh, a
// sprite), told when the asset is deleted (kind 0) or its bounds change
// (kind 1) so that none draws an asset that is gone.
#pragma once

#include <algorithm>
#include <vector>

class IntermediateUsers
{
public:
    typedef void Callback(void* user, int kind);
    static constexpr int kAssetDeleted = 0;
    static constexpr int kAssetBoundsChanged = 1;

    void Add(void* user, Callback* callback) { m_Users.push_back({user, callback}); }
    void Remove(void* user)
    {
        m_Users.erase(std::remove_if(m_Users.begin(), m_Users.end(), [user](const Entry& e) { return e.user == user; }),
                      m_Users.end());
    }
    // Calls every user in the order they joined. A copy is walked: a user
    // may leave from its call.
    void Notify(int kind) const
    {
        const std::vector<Entry> users = m_Users;
        for (const Entry& entry : users)
            if (entry.callback != nullptr)
                entry.callback(entry.user, kind);
    }
    void Clear() { m_Users.clear(); }
    size_t size() const { return m_Users.size(); }

private:
    struct Entry
    {
        void* user;
        Callback* callback;
    };
    std::vector<Entry> m_Users;
};
