// Each account's share of the store. The store answers one request at a
// time, so an account that keeps it busy (heavy requests, sent from many
// addresses at once) takes it from everyone. Each request an account makes
// is charged the time it held the store, and at least a minimum, as a debt
// that is paid back at a fraction of real time; while an account's debt is
// above the burst it may run up, its requests are refused before they
// reach the store. A player sends a request now and then and never comes
// near the bound; a script that floods is held to its fraction.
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
    // The fraction of the store's time an account has over time, the debt
    // it may run up in a burst, and the least a request is charged
    // (microseconds).
    static constexpr double kShare = 0.1;
    static constexpr int64_t kBurstMicroseconds = 250000;
    static constexpr int64_t kLeastChargeMicroseconds = 2000;
    static constexpr size_t kAccounts = 4096;

    // Whether the account's requests are refused at now (microseconds of a
    // steady clock).
    bool Over(const std::string& account, int64_t now);
    // Charges a request of the account that held the store so long.
    void Charge(const std::string& account, int64_t heldMicroseconds, int64_t now);
    // Forgets every debt (a new run).
    void Clear();

private:
    struct Debt
    {
        double micros = 0;
        int64_t at = 0;
    };
    static void PayBack(Debt& debt, int64_t now);

    std::mutex m_Lock;
    std::map<std::string, Debt> m_Debts;
};
}
