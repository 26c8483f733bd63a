// The SQLite connection, its schema and statements.
#include "Tools/GameServer/ServerDatabase.h"

#include <stdexcept>
#include <utility>

namespace gameserver
{
namespace
{
// Every table of the server. Dates are seconds since 1970 (UTC) unless a
// column says it holds a date text.
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  login_id TEXT UNIQUE,
  pwd_salt BLOB NOT NULL,
  pwd_hash BLOB NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  device_id TEXT NOT NULL DEFAULT '',
  lang INTEGER NOT NULL DEFAULT 1,
  blocked INTEGER NOT NULL DEFAULT 0,
  coins INTEGER NOT NULL DEFAULT 0,
  credits INTEGER NOT NULL DEFAULT 0,
  credit_grant INTEGER NOT NULL DEFAULT 0,
  horses INTEGER NOT NULL DEFAULT 0,
  totals TEXT NOT NULL DEFAULT '',
  loc_id INTEGER NOT NULL DEFAULT 0,
  fb_id TEXT NOT NULL DEFAULT '',
  reg_info_coin INTEGER NOT NULL DEFAULT 0,
  reg_fb_coin INTEGER NOT NULL DEFAULT 0,
  save_key TEXT NOT NULL DEFAULT '',
  created INTEGER NOT NULL,
  last_login INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS horses(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL,
  horse_no INTEGER NOT NULL,
  born TEXT NOT NULL,
  champ_no TEXT NOT NULL,
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS gifts(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL,
  horse_no INTEGER NOT NULL,
  created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS gifts_by_user ON gifts(user_id, id);
CREATE TABLE IF NOT EXISTS card_codes(
  code TEXT PRIMARY KEY,
  horse_no INTEGER NOT NULL,
  used_by INTEGER);
CREATE TABLE IF NOT EXISTS events(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  type INTEGER NOT NULL,
  window_start TEXT NOT NULL,
  window_end TEXT NOT NULL,
  starts_at INTEGER NOT NULL,
  ends_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS online_races(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  race_no INTEGER NOT NULL,
  seed TEXT NOT NULL,
  created INTEGER NOT NULL,
  close_at INTEGER NOT NULL,
  closed INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS online_entries(
  race_id INTEGER NOT NULL,
  stand INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  horse TEXT NOT NULL,
  plan TEXT NOT NULL DEFAULT '',
  PRIMARY KEY(race_id, stand),
  UNIQUE(race_id, user_id));
CREATE TABLE IF NOT EXISTS race_checks(
  result_no TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL,
  race_no INTEGER NOT NULL,
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS race_results(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  result_no TEXT NOT NULL UNIQUE,
  user_id INTEGER NOT NULL,
  race_no INTEGER NOT NULL,
  race_int INTEGER NOT NULL,
  race_class INTEGER NOT NULL,
  side INTEGER NOT NULL,
  place INTEGER NOT NULL,
  horse_no INTEGER NOT NULL,
  jockey_id INTEGER NOT NULL,
  record_time INTEGER NOT NULL,
  race_time INTEGER NOT NULL,
  doubled INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS results_by_user ON race_results(user_id, created);
CREATE TABLE IF NOT EXISTS tournaments(
  no INTEGER PRIMARY KEY,
  description TEXT NOT NULL,
  distance INTEGER NOT NULL,
  land INTEGER NOT NULL,
  class INTEGER NOT NULL,
  int INTEGER NOT NULL,
  register_at INTEGER NOT NULL,
  begin_card_at INTEGER NOT NULL,
  begin_at INTEGER NOT NULL,
  semi1_card_at INTEGER NOT NULL,
  semi1_at INTEGER NOT NULL,
  semi2_card_at INTEGER NOT NULL,
  semi2_at INTEGER NOT NULL,
  final_card_at INTEGER NOT NULL,
  final_at INTEGER NOT NULL,
  pay_at INTEGER NOT NULL,
  prizes TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS tournament_entries(
  tournament_no INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  horse TEXT NOT NULL,
  entered INTEGER NOT NULL,
  PRIMARY KEY(tournament_no, user_id));
CREATE TABLE IF NOT EXISTS tournament_races(
  tournament_no INTEGER NOT NULL,
  stage INTEGER NOT NULL,
  grp INTEGER NOT NULL,
  seed TEXT NOT NULL,
  finish_order TEXT NOT NULL DEFAULT '',
  finish_times TEXT NOT NULL DEFAULT '',
  PRIMARY KEY(tournament_no, stage, grp));
)SQL";
}

Statement::Statement(Database& database, sqlite3_stmt* statement) : m_Database(&database), m_Statement(statement) {}

Statement::Statement(Statement&& other) noexcept
    : m_Database(other.m_Database), m_Statement(std::exchange(other.m_Statement, nullptr))
{
}

Statement::~Statement()
{
    if (m_Statement != nullptr)
    {
        sqlite3_reset(m_Statement);
        sqlite3_clear_bindings(m_Statement);
    }
}

Statement& Statement::Bind(int index, int64_t value)
{
    if (sqlite3_bind_int64(m_Statement, index, value) != SQLITE_OK)
        m_Database->Fail("bind");
    return *this;
}

Statement& Statement::Bind(int index, double value)
{
    if (sqlite3_bind_double(m_Statement, index, value) != SQLITE_OK)
        m_Database->Fail("bind");
    return *this;
}

Statement& Statement::Bind(int index, const std::string& value)
{
    if (sqlite3_bind_text64(m_Statement, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK)
        m_Database->Fail("bind");
    return *this;
}

Statement& Statement::BindBlob(int index, const std::string& bytes)
{
    if (sqlite3_bind_blob64(m_Statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        m_Database->Fail("bind");
    return *this;
}

bool Statement::Step()
{
    const int result = sqlite3_step(m_Statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    m_Database->Fail("step");
}

void Statement::Run()
{
    while (Step())
    {
    }
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(m_Statement, column); }
double Statement::Real(int column) const { return sqlite3_column_double(m_Statement, column); }

std::string Statement::Text(int column) const
{
    const unsigned char* text = sqlite3_column_text(m_Statement, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text),
                                                         size_t(sqlite3_column_bytes(m_Statement, column)));
}

std::string Statement::Blob(int column) const
{
    const void* bytes = sqlite3_column_blob(m_Statement, column);
    return bytes == nullptr ? std::string()
                            : std::string(static_cast<const char*>(bytes),
                                          size_t(sqlite3_column_bytes(m_Statement, column)));
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(m_Statement, column) == SQLITE_NULL; }

Database::~Database() { Close(); }

bool Database::Open(const std::string& path, std::string& error)
{
    Close();
    if (sqlite3_open_v2(path.c_str(), &m_Connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
    {
        error = "cannot open the database " + path + ": " +
                (m_Connection != nullptr ? sqlite3_errmsg(m_Connection) : "out of memory");
        Close();
        return false;
    }
    sqlite3_busy_timeout(m_Connection, 5000);
    char* message = nullptr;
    const std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;") + kSchema;
    if (sqlite3_exec(m_Connection, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
    {
        error = "cannot set up the database " + path + ": " + (message != nullptr ? message : "");
        sqlite3_free(message);
        Close();
        return false;
    }
    return true;
}

void Database::Close()
{
    for (auto& [sql, statement] : m_Prepared)
        sqlite3_finalize(statement);
    m_Prepared.clear();
    if (m_Connection != nullptr)
        sqlite3_close(m_Connection);
    m_Connection = nullptr;
}

sqlite3_stmt* Database::Prepare(const char* sql)
{
    const auto found = m_Prepared.find(sql);
    if (found != m_Prepared.end())
        return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_Connection, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        Fail("prepare");
    m_Prepared.emplace(sql, statement);
    return statement;
}

void Database::Fail(const char* what) const
{
    throw std::runtime_error(std::string("database ") + what + " failed: " + sqlite3_errmsg(m_Connection));
}

Database::Transaction::Transaction(Database& database) : m_Database(database) { m_Database.Run("BEGIN IMMEDIATE"); }

Database::Transaction::~Transaction()
{
    if (!m_Done)
    {
        try
        {
            m_Database.Run("ROLLBACK");
        }
        catch (const std::exception&)
        {
        }
    }
}

void Database::Transaction::Commit()
{
    m_Database.Run("COMMIT");
    m_Done = true;
}

std::string Database::Setting(const std::string& key, const std::string& fallback)
{
    return QueryText("SELECT value FROM settings WHERE key = ?", key).value_or(fallback);
}

void Database::SetSetting(const std::string& key, const std::string& value)
{
    Run("INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value", key,
        value);
}
}
