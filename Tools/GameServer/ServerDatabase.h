// The game server's SQLite store: one connection, its schema, and
// statements that take every value as a bound parameter (no value ever
// becomes part of an SQL text). The connection is used under one lock by
// the server's workers.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace gameserver
{
class Database;

// A prepared statement in use: bind, step through its rows, read columns.
// Statements are kept by the database and reset when the use ends.
class Statement
{
public:
    Statement(Database& database, sqlite3_stmt* statement);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, int32_t value) { return Bind(index, int64_t(value)); }
    Statement& Bind(int index, double value);
    Statement& Bind(int index, const std::string& value);
    Statement& Bind(int index, const char* value) { return Bind(index, std::string(value)); }
    Statement& BindBlob(int index, const std::string& bytes);

    // The next row; false when there is none. A failure throws.
    bool Step();
    // Runs the statement to its end.
    void Run();

    int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    std::string Blob(int column) const;
    bool IsNull(int column) const;

private:
    Database* m_Database;
    sqlite3_stmt* m_Statement;
};

class Database
{
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (or creates) the file and its schema; false with the reason.
    bool Open(const std::string& path, std::string& error);
    void Close();

    // The lock every use of the connection holds. A request is answered
    // under it as a whole (its name is kept in the transaction of its
    // effect), and the handler takes it again inside.
    std::recursive_mutex& Lock() { return m_Lock; }

    // A statement of sql with the values bound in order from 1.
    template <class... Values>
    Statement Query(const char* sql, const Values&... values)
    {
        Statement statement(*this, Prepare(sql));
        int index = 1;
        (statement.Bind(index++, values), ...);
        return statement;
    }
    // Runs sql with the values; the rows it changed.
    template <class... Values>
    int64_t Run(const char* sql, const Values&... values)
    {
        Query(sql, values...).Run();
        return sqlite3_changes64(m_Connection);
    }
    // The first column of the first row, or nothing.
    template <class... Values>
    std::optional<int64_t> QueryInt(const char* sql, const Values&... values)
    {
        Statement statement = Query(sql, values...);
        if (!statement.Step() || statement.IsNull(0))
            return std::nullopt;
        return statement.Int(0);
    }
    template <class... Values>
    std::optional<std::string> QueryText(const char* sql, const Values&... values)
    {
        Statement statement = Query(sql, values...);
        if (!statement.Step() || statement.IsNull(0))
            return std::nullopt;
        return statement.Text(0);
    }
    int64_t LastInsertId() const { return sqlite3_last_insert_rowid(m_Connection); }
    // Rows changed since the connection opened (statements and triggers).
    int64_t TotalChanges() const { return sqlite3_total_changes64(m_Connection); }

    // A group of changes that is stored whole or not at all.
    class Transaction
    {
    public:
        explicit Transaction(Database& database);
        ~Transaction();
        void Commit();

    private:
        Database& m_Database;
        bool m_Done = false;
    };

    // Standings of the scope (0 the career, else a championship season's
    // id) from the results stored between two moments, for a scope that
    // has none yet.
    void AddStandings(int64_t scope, int64_t from, int64_t to);
    // The same for the horses of a horse championship season.
    void AddHorseStandings(int64_t season, int64_t from, int64_t to);

    // A server setting; fallback when it is not stored.
    std::string Setting(const std::string& key, const std::string& fallback);
    void SetSetting(const std::string& key, const std::string& value);

private:
    friend class Statement;
    sqlite3_stmt* Prepare(const char* sql);
    [[noreturn]] void Fail(const char* what) const;

    sqlite3* m_Connection = nullptr;
    std::recursive_mutex m_Lock;
    // Prepared once per SQL text (the texts are the program's constants).
    std::map<const char*, sqlite3_stmt*> m_Prepared;
};
}
