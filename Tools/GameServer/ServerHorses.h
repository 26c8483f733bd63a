// Horses of the game server: drawn from the game's computer horse table
// (the same records the game holds), and given to players as the 32 fields
// of the server's horse form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gameserver
{
constexpr int32_t kTableHorses = 862;

// Field f of table horse n (1 to 862), as the table holds it; empty outside
// the table.
std::string TableHorseField(int32_t n, int32_t f);
// The grade of table horse n; 0 outside the table.
int32_t TableHorseGrade(int32_t n);
// A table horse of a grade from lowest to highest, drawn at random.
int32_t DrawTableHorse(int32_t lowestGrade, int32_t highestGrade);
// The name of table horse n as a player of the language is given it (the
// language's name column, else the English one), as the table holds it.
std::string TableHorseName(int32_t n, int32_t lang);
// The table's name columns of horse n (1 to 4).
constexpr int32_t kTableNameColumns = 4;

// A new horse of table horse n in the server's horse form: its name in
// the language's name column, its values from the table with a fresh age,
// sex, career period, abilities and parents, born at the date text given.
std::vector<std::string> NewHorseForm(int32_t n, int32_t lang, const std::string& born,
                                      const std::string& champNo);
}
