// Each account's share of the store. The store answers one request at a
// time, so an account that keeps it busy (heavy requests, sent from many
// addresses at once) takes it from everyone. Each request an account makes
// is charged the time it held the store, and at least a minimum, as a debt
// that is paid back at a fraction of real time; while an account's debt is
// above the burst it may run up, its requests are refused before they
// reach the store. A player sends a request now and then and never comes
// near the bound; a script that floods is held to its fraction. (The server
// charges a request that did not prove the account it names to its address
// instead, under a name of its own: account ids are public.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace gameserver
{
class StoreShares
{
public:
    // The least a request is charged (microseconds), and the accounts whose
    // debts are remembered.
    static constexpr int64_t kLeastChargeMicroseconds = 2000;
    static constexpr size_t kAccounts = 4096;

    // The fraction of the store's time an account has over time, and the
    // debt (microseconds) it may run up in a burst; forgets every debt (a
    // new run).
    void Reset(double share, int64_t burstMicroseconds);

    // Whether the account's requests are refused at now (microseconds of a
    // steady clock).
    bool Over(const std::string& account, int64_t now);
    // Charges a request of the account that held the store so long.
    void Charge(const std::string& account, int64_t heldMicroseconds, int64_t now);

private:
    struct Debt
    {
        double micros = 0;
        int64_t at = 0;
    };
    void PayBack(Debt& debt, int64_t now) const;

    std::mutex m_Lock;
    double m_Share = 0.1;
    int64_t m_Burst = 250000;
    std::map<std::string, Debt> m_Debts;
};
}
