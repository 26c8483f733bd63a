// Each account's share of the store's time.
#include "Tools/GameServer/StoreShares.h"

#include <algorithm>
#include <iterator>

namespace gameserver
{
// Takes the time since the last call, times the share, off the debt, never below zero: at the
// default share of 0.1, a debt of 30000 is 20000 after 100000 microseconds. Both callers hold
// m_Lock.
void StoreShares::PayBack(Debt& debt, int64_t now) const
{
    if (now > debt.at)
        debt.micros = std::max(0.0, debt.micros - double(now - debt.at) * m_Share);
    debt.at = now;
}

bool StoreShares::Over(const std::string& account, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto found = m_Debts.find(account);
    // An account without an entry owes nothing, and find, unlike the index operator, adds none for
    // a mere question.
    if (found == m_Debts.end())
        return false;
    PayBack(found->second, now);
    return found->second.micros > double(m_Burst);
}

void StoreShares::Charge(const std::string& account, int64_t heldMicroseconds, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Debts.size() >= kAccounts && m_Debts.find(account) == m_Debts.end())
    {
        // Room for a new account: the debts paid back go first, then the
        // smallest (an account held to its share keeps its debt).
        for (auto at = m_Debts.begin(); at != m_Debts.end();)
        {
            PayBack(at->second, now);
            at = at->second.micros <= 0 ? m_Debts.erase(at) : std::next(at);
        }
        // The sweep may have freed nothing; one entry must go then, or the insertion below would
        // pass kAccounts.
        if (m_Debts.size() >= kAccounts)
            m_Debts.erase(std::min_element(m_Debts.begin(), m_Debts.end(), [](const auto& a, const auto& b) {
                return a.second.micros < b.second.micros;
            }));
    }
    Debt& debt = m_Debts[account];
    // Paid back before the new charge is added, so that time already past does not shrink it. A
    // hold of 500 microseconds is charged as 2000.
    PayBack(debt, now);
    debt.micros += double(std::max(heldMicroseconds, kLeastChargeMicroseconds));
}

void StoreShares::Reset(double share, int64_t burstMicroseconds)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Share = std::clamp(share, 0.001, 1.0);
    m_Burst = std::max<int64_t>(burstMicroseconds, 0);
    m_Debts.clear();
}
}
