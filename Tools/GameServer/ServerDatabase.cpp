// The SQLite connection, its schema and statements.
#include "Tools/GameServer/ServerDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <vector>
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
  last_login INTEGER NOT NULL DEFAULT 0,
  login_address TEXT NOT NULL DEFAULT '',
  save_key_contested INTEGER NOT NULL DEFAULT 0,
  signup_address TEXT NOT NULL DEFAULT '');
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
-- Wrong card codes of the last hour, by account ("user:ID") and by address
-- ("peer:ADDRESS"): past a few, codes are not looked up.
CREATE TABLE IF NOT EXISTS card_code_misses(
  who TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS card_code_misses_by_who ON card_code_misses(who, at);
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
-- A data check: the race it is for and the horse it proved (the row of
-- horses; 0 for a check stored before checks named their horse).
CREATE TABLE IF NOT EXISTS race_checks(
  result_no TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL,
  race_no INTEGER NOT NULL,
  created INTEGER NOT NULL,
  entered INTEGER NOT NULL DEFAULT 0,
  horse_id INTEGER NOT NULL DEFAULT 0);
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
CREATE TABLE IF NOT EXISTS tournament_reports(
  tournament_no INTEGER NOT NULL,
  stage INTEGER NOT NULL,
  grp INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  finish_order TEXT NOT NULL,
  finish_times TEXT NOT NULL,
  PRIMARY KEY(tournament_no, stage, grp, user_id));
-- The names of the requests that changed the store, each written in the
-- transaction of its change, while their time is within the clock-skew
-- window: a request sent again is refused whatever happened to the server
-- in between. (The table of an older kind of store that kept them only
-- over a clean stop goes.)
CREATE TABLE IF NOT EXISTS taken_requests(
  identity TEXT PRIMARY KEY,
  request_time INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS taken_requests_by_time ON taken_requests(request_time);
DROP TABLE IF EXISTS recent_requests;
DELETE FROM settings WHERE key = 'recent_requests_kept';
CREATE TABLE IF NOT EXISTS result_horses(
  result_no TEXT PRIMARY KEY,
  horse_name TEXT NOT NULL,
  champ_no TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS seasons(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL,
  type INTEGER NOT NULL DEFAULT 0,
  starts_at INTEGER NOT NULL,
  ends_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS seasons_by_kind ON seasons(kind, starts_at);
CREATE TABLE IF NOT EXISTS cup_champs(
  user_id INTEGER NOT NULL,
  season_id INTEGER NOT NULL,
  starts_at INTEGER NOT NULL,
  ends_at INTEGER NOT NULL,
  PRIMARY KEY(user_id, season_id));
CREATE TABLE IF NOT EXISTS friends(
  user_id INTEGER NOT NULL,
  friend_id INTEGER NOT NULL,
  added INTEGER NOT NULL,
  PRIMARY KEY(user_id, friend_id));
CREATE INDEX IF NOT EXISTS users_by_fb ON users(fb_id);
CREATE INDEX IF NOT EXISTS results_by_side ON race_results(side, created);
CREATE INDEX IF NOT EXISTS results_by_created ON race_results(created);
-- Each player's standing on each side, for the whole career (scope 0) and
-- for each championship season (scope: the season's id): wins in
-- International, G1, G2 and G3 races, places 1, 2, 3 and others, races.
-- Kept as results are stored, so that a ranking page or a player's rank
-- reads a few rows of an index instead of every result.
CREATE TABLE IF NOT EXISTS standings(
  scope INTEGER NOT NULL,
  side INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  w0 INTEGER NOT NULL, w1 INTEGER NOT NULL, w2 INTEGER NOT NULL, w3 INTEGER NOT NULL,
  p1 INTEGER NOT NULL, p2 INTEGER NOT NULL, p3 INTEGER NOT NULL, p4 INTEGER NOT NULL,
  races INTEGER NOT NULL,
  PRIMARY KEY(scope, side, user_id));
CREATE INDEX IF NOT EXISTS standings_world ON standings(scope, side, w0 DESC, w1 DESC, w2 DESC, w3 DESC, races DESC, user_id);
CREATE INDEX IF NOT EXISTS standings_champ ON standings(scope, side, w1 DESC, w2 DESC, w3 DESC, races DESC, user_id);
CREATE TRIGGER IF NOT EXISTS standings_of_result AFTER INSERT ON race_results BEGIN
  INSERT INTO standings(scope, side, user_id, w0, w1, w2, w3, p1, p2, p3, p4, races)
    VALUES(0, NEW.side, NEW.user_id,
      NEW.place = 1 AND NEW.race_class = 8 AND NEW.race_int = 1, NEW.place = 1 AND NEW.race_class = 8 AND NEW.race_int <> 1,
      NEW.place = 1 AND NEW.race_class = 7, NEW.place = 1 AND NEW.race_class NOT IN (7, 8),
      NEW.place = 1, NEW.place = 2, NEW.place = 3, NEW.place > 3, 1)
    ON CONFLICT(scope, side, user_id) DO UPDATE SET w0 = w0 + excluded.w0, w1 = w1 + excluded.w1,
      w2 = w2 + excluded.w2, w3 = w3 + excluded.w3, p1 = p1 + excluded.p1, p2 = p2 + excluded.p2,
      p3 = p3 + excluded.p3, p4 = p4 + excluded.p4, races = races + 1;
  INSERT INTO standings(scope, side, user_id, w0, w1, w2, w3, p1, p2, p3, p4, races)
    SELECT s.id, NEW.side, NEW.user_id,
      NEW.place = 1 AND NEW.race_class = 8 AND NEW.race_int = 1, NEW.place = 1 AND NEW.race_class = 8 AND NEW.race_int <> 1,
      NEW.place = 1 AND NEW.race_class = 7, NEW.place = 1 AND NEW.race_class NOT IN (7, 8),
      NEW.place = 1, NEW.place = 2, NEW.place = 3, NEW.place > 3, 1
    FROM seasons s WHERE s.kind = 'champ' AND s.starts_at <= NEW.created AND NEW.created < s.ends_at
    ON CONFLICT(scope, side, user_id) DO UPDATE SET w0 = w0 + excluded.w0, w1 = w1 + excluded.w1,
      w2 = w2 + excluded.w2, w3 = w3 + excluded.w3, p1 = p1 + excluded.p1, p2 = p2 + excluded.p2,
      p3 = p3 + excluded.p3, p4 = p4 + excluded.p4, races = races + 1;
END;
-- The cup score of a place (1 to 5, the fifth for every place after) in a
-- race of a group (0 International, 1 G1, 2 G2, 3 G3).
CREATE TABLE IF NOT EXISTS cup_points(place INTEGER NOT NULL, grp INTEGER NOT NULL, points INTEGER NOT NULL,
  PRIMARY KEY(place, grp));
INSERT OR IGNORE INTO cup_points(place, grp, points) VALUES
  (1, 0, 40), (1, 1, 25), (1, 2, 15), (1, 3, 10), (2, 0, 20), (2, 1, 12), (2, 2, 8), (2, 3, 6),
  (3, 0, 12), (3, 1, 8), (3, 2, 6), (3, 3, 4), (4, 0, 6), (4, 1, 4), (4, 2, 3), (4, 3, 2),
  (5, 0, 5), (5, 1, 3), (5, 2, 2), (5, 3, 1);
-- Each horse's total in each horse championship season, by side: the cup
-- score of every run's place, kept as results are stored (a result's
-- horse row follows its result).
CREATE TABLE IF NOT EXISTS horse_standings(
  season_id INTEGER NOT NULL,
  side INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  champ_no TEXT NOT NULL,
  horse_name TEXT NOT NULL,
  total INTEGER NOT NULL,
  races INTEGER NOT NULL,
  PRIMARY KEY(season_id, side, user_id, champ_no));
CREATE INDEX IF NOT EXISTS horse_standings_ranked ON horse_standings(season_id, side, total DESC, races DESC, user_id, champ_no);
CREATE TRIGGER IF NOT EXISTS horse_standings_of_result AFTER INSERT ON result_horses BEGIN
  INSERT INTO horse_standings(season_id, side, user_id, champ_no, horse_name, total, races)
    SELECT s.id, r.side, r.user_id, NEW.champ_no, NEW.horse_name,
      COALESCE((SELECT points FROM cup_points WHERE place = MIN(r.place, 5) AND grp =
        CASE WHEN r.race_class = 8 AND r.race_int = 1 THEN 0 WHEN r.race_class = 8 THEN 1
             WHEN r.race_class = 7 THEN 2 ELSE 3 END), 0), 1
    FROM race_results r JOIN seasons s ON s.kind = 'horse' AND s.starts_at <= r.created AND r.created < s.ends_at
    WHERE r.result_no = NEW.result_no
    ON CONFLICT(season_id, side, user_id, champ_no) DO UPDATE SET total = total + excluded.total,
      races = races + 1, horse_name = excluded.horse_name;
END;
)SQL";

// Columns added to tables after stores were first made: a store made
// before them gets them when it is opened.
struct AddedColumn
{
    // Each row's three pointers are to string literals. That matters for alter, because Run hands
    // it on to Prepare, which keeps statements by the address of their text.
    const char* table;
    // Compared character by character with the names SQLite reports for the table, so its spelling
    // must match the one in alter; otherwise the column would seem absent at the next open and
    // ALTER TABLE would fail on a duplicate.
    const char* column;
    // A NOT NULL column can be added to a table only with a default that is not null, since the
    // existing rows take that value.
    const char* alter;
};
// CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so a column written only into
// kSchema would never reach an older store. A new store already has these columns from kSchema,
// and the loop in Open then changes nothing.
const AddedColumn kAddedColumns[] = {
    {"users", "login_address", "ALTER TABLE users ADD COLUMN login_address TEXT NOT NULL DEFAULT ''"},
    {"users", "save_key_contested", "ALTER TABLE users ADD COLUMN save_key_contested INTEGER NOT NULL DEFAULT 0"},
    {"users", "signup_address", "ALTER TABLE users ADD COLUMN signup_address TEXT NOT NULL DEFAULT ''"},
    {"race_checks", "entered", "ALTER TABLE race_checks ADD COLUMN entered INTEGER NOT NULL DEFAULT 0"},
    {"race_checks", "horse_id", "ALTER TABLE race_checks ADD COLUMN horse_id INTEGER NOT NULL DEFAULT 0"},
};
}

// The statement is borrowed from the database's m_Prepared, not owned. Two live Statements made
// from the same SQL text share one SQLite handle, so the first must end before the second is
// bound.
Statement::Statement(Database& database, sqlite3_stmt* statement) : m_Database(&database), m_Statement(statement) {}

// The source is left with a null handle, so only the new object resets the statement. Otherwise
// the moved-from object's destructor would clear the bindings while the statement is still in use.
Statement::Statement(Statement&& other) noexcept
    : m_Database(other.m_Database), m_Statement(std::exchange(other.m_Statement, nullptr))
{
}

// Ends the use without finalizing: the handle stays in m_Prepared for the next Query of the same
// text, and Close finalizes it.
Statement::~Statement()
{
    if (m_Statement != nullptr)
    {
        // The reset has to come before the next use, since SQLite refuses to bind to a statement
        // that has been stepped and not reset. It also ends the read that an unfinished SELECT
        // holds open. Its result repeats an error that Step has already thrown, so it is not
        // looked at.
        sqlite3_reset(m_Statement);
        // A reset keeps the old values, so they are cleared apart from it: a parameter left
        // unbound next time is then NULL and not a value of the last use.
        sqlite3_clear_bindings(m_Statement);
    }
}

// Parameters count from 1, while the columns read back count from 0. All binding comes before the
// first Step. The returned reference lets calls be chained.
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

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The const char* overload needs
// this, because it passes a temporary string that is gone before Step runs. The explicit size
// keeps any zero bytes inside the value.
Statement& Statement::Bind(int index, const std::string& value)
{
    if (sqlite3_bind_text64(m_Statement, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK)
        m_Database->Fail("bind");
    return *this;
}

// Has its own name because a std::string given to Bind or Query is stored as TEXT. SQLite never
// holds a TEXT and a BLOB value equal, even with the same bytes, so a value stored through here is
// not found by comparing it with one bound through Bind.
Statement& Statement::BindBlob(int index, const std::string& bytes)
{
    if (sqlite3_bind_blob64(m_Statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        m_Database->Fail("bind");
    return *this;
}

// Moves to the next row, whose columns can be read until the next Step or the end of the
// Statement. Callers stop at false: a further step after the end would start the statement again,
// and an INSERT would then run twice.
bool Statement::Step()
{
    const int result = sqlite3_step(m_Statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // Fail is declared noreturn and throws, which is why no return follows. A lock still held
    // after the busy timeout also ends here.
    m_Database->Fail("step");
}

// Steps past any rows and drops them. Database::Run reads the count of changed rows after this
// returns, when the statement has finished.
void Statement::Run()
{
    while (Step())
    {
    }
}

// SQLite converts the stored value to the type asked for, and NULL reads as 0, so a caller that
// must tell the two apart asks IsNull first.
int64_t Statement::Int(int column) const { return sqlite3_column_int64(m_Statement, column); }
double Statement::Real(int column) const { return sqlite3_column_double(m_Statement, column); }

// NULL gives an empty string, the same as stored empty text; QueryText checks IsNull first to keep
// them apart.
std::string Statement::Text(int column) const
{
    // The text is fetched before its length, because fetching may convert the value and so change
    // the byte count. The pointer lasts only until the next step, reset or conversion, hence the
    // copy.
    const unsigned char* text = sqlite3_column_text(m_Statement, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text),
                                                         size_t(sqlite3_column_bytes(m_Statement, column)));
}

std::string Statement::Blob(int column) const
{
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both come back
    // as an empty string.
    const void* bytes = sqlite3_column_blob(m_Statement, column);
    return bytes == nullptr ? std::string()
                            : std::string(static_cast<const char*>(bytes),
                                          size_t(sqlite3_column_bytes(m_Statement, column)));
}

// To be asked before Int, Text or Blob reads the column, since the type SQLite reports after a
// conversion is undefined. QueryInt and QueryText keep this order.
bool Statement::IsNull(int column) const { return sqlite3_column_type(m_Statement, column) == SQLITE_NULL; }

Database::~Database() { Close(); }

// Works in steps that depend on each other: the file and its mode, the connection, kSchema, the
// added columns, the indexes on them, then the standings of older results. A failure at any step
// fills error, leaves the database closed and returns false.
bool Database::Open(const std::string& path, std::string& error)
{
    // Opening again first drops the previous connection and its statements, which cannot be used
    // with a new one.
    Close();
    // The store holds device ids and data-check keys: only its owner reads
    // it. SQLite gives its journal files the mode of the database file, so
    // the file is made (or narrowed) before SQLite opens it.
    const int made = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    // O_NOFOLLOW makes a path whose last part is a symbolic link fail here, so the mode change
    // below is not applied to the link's target.
    if (made < 0)
    {
        error = "cannot open the database " + path + ": " + std::strerror(errno);
        return false;
    }
    // Any group or other bit triggers the narrowing, and the mask keeps just the owner's bits:
    // 0644 becomes 0600, while a file at 0600 is left alone.
    struct stat status{};
    if (::fstat(made, &status) == 0 && (status.st_mode & 077) != 0)
        ::fchmod(made, status.st_mode & 0700);
    ::close(made);
    // NOMUTEX means the connection does no locking of its own, so threads sharing it must hold
    // Lock() around every use.
    if (sqlite3_open_v2(path.c_str(), &m_Connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
    {
        // A failed open usually still yields a connection that carries the message, so the text is
        // read before Close releases it. The pointer is null only when SQLite could not allocate
        // the connection.
        error = "cannot open the database " + path + ": " +
                (m_Connection != nullptr ? sqlite3_errmsg(m_Connection) : "out of memory");
        Close();
        return false;
    }
    // Waits up to 5000 milliseconds for a lock held by another connection to the same file before
    // failing. It is set before the setup below, which already writes.
    sqlite3_busy_timeout(m_Connection, 5000);
    // A reply acknowledges what the store holds: each commit reaches the
    // disk before it returns (FULL syncs the log on every commit).
    char* message = nullptr;
    const std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;") + kSchema;
    if (sqlite3_exec(m_Connection, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
    {
        error = "cannot set up the database " + path + ": " + (message != nullptr ? message : "");
        sqlite3_free(message);
        Close();
        return false;
    }
    try
    {
        for (const AddedColumn& added : kAddedColumns)
        {
            bool present = false;
            {
                Statement columns = Query("SELECT name FROM pragma_table_info(?)", added.table);
                while (columns.Step())
                    present = present || columns.Text(0) == added.column;
            }
            if (!present)
                Run(added.alter);
        }
        // After the columns: a store made before them has them only now.
        Run("CREATE INDEX IF NOT EXISTS users_by_signup ON users(signup_address, created)");
        Run("CREATE INDEX IF NOT EXISTS race_checks_by_user ON race_checks(user_id, created)");
        Run("CREATE INDEX IF NOT EXISTS online_races_by_close ON online_races(close_at)");
        // A store made before standings were kept gets them once.
        auto seasonsOf = [this](const char* kind) {
            // The seasons are collected into a vector first, so the SELECT is finished and reset
            // before the callers start writing.
            std::vector<std::tuple<int64_t, int64_t, int64_t>> seasons;
            Statement rows = Query("SELECT id, starts_at, ends_at FROM seasons WHERE kind = ?", kind);
            while (rows.Step())
                seasons.emplace_back(rows.Int(0), rows.Int(1), rows.Int(2));
            return seasons;
        };
        // The optionals are tested for a row being there, not for its value. Once standings has
        // rows the triggers keep it up to date, and counting the results again would be wrong, so
        // results with no standings at all are the one case that is filled.
        if (!QueryInt("SELECT 1 FROM standings LIMIT 1") && QueryInt("SELECT 1 FROM race_results LIMIT 1"))
        {
            // All scopes are stored together. If the career rows alone were kept after a failure,
            // the next open would find standings not empty and would never add the seasons.
            Transaction transaction(*this);
            AddStandings(0, INT64_MIN, INT64_MAX);
            // Each season takes the results from its start up to but not including its end, the
            // same bounds the trigger uses, so a result at the very moment one season ends and
            // another starts counts for the later one.
            for (const auto& [season, from, to] : seasonsOf("champ"))
                AddStandings(season, from, to);
            transaction.Commit();
        }
        // Checked apart from standings because these rows come from result_horses. If no horse
        // season covers a stored result, nothing is added and the check passes again at the next
        // open.
        if (!QueryInt("SELECT 1 FROM horse_standings LIMIT 1") && QueryInt("SELECT 1 FROM result_horses LIMIT 1"))
        {
            Transaction transaction(*this);
            for (const auto& [season, from, to] : seasonsOf("horse"))
                AddHorseStandings(season, from, to);
            transaction.Commit();
        }
    }
    catch (const std::exception& failure)
    {
        // By now unwinding has reset the statements and rolled back an unfinished transaction, so
        // Close can finalize and close in order. Columns and indexes added before the failure
        // stay, and the next open goes on from them.
        error = "cannot set up the database " + path + ": " + failure.what();
        Close();
        return false;
    }
    return true;
}

void Database::Close()
{
    // Statements go before the connection: sqlite3_close refuses to close while any is left
    // unfinalized. No Statement may outlive this call, because its destructor would reset a
    // finalized handle.
    for (auto& [sql, statement] : m_Prepared)
        sqlite3_finalize(statement);
    m_Prepared.clear();
    if (m_Connection != nullptr)
        sqlite3_close(m_Connection);
    // With the pointer null and the map empty, a second Close does nothing, so the destructor can
    // follow an explicit Close or a failed Open.
    m_Connection = nullptr;
}

sqlite3_stmt* Database::Prepare(const char* sql)
{
    // The map compares the addresses of the texts, not their characters. A text must therefore
    // stay unchanged at its address while the database is open: a reused buffer holding other SQL
    // would get the old statement back.
    const auto found = m_Prepared.find(sql);
    if (found != m_Prepared.end())
        return found->second;
    sqlite3_stmt* statement = nullptr;
    // PERSISTENT tells SQLite that the statement will be kept for long. Only the first statement
    // in sql is compiled, so a text must not hold two. A failed prepare throws before anything is
    // put in the map.
    if (sqlite3_prepare_v3(m_Connection, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        Fail("prepare");
    m_Prepared.emplace(sql, statement);
    return statement;
}

void Database::Fail(const char* what) const
{
    // sqlite3_errmsg describes the connection's most recent failed call, so Fail has to be called
    // straight after the failure, before another SQLite call replaces the message.
    throw std::runtime_error(std::string("database ") + what + " failed: " + sqlite3_errmsg(m_Connection));
}

Database::Transaction::Transaction(Database& database) : m_Database(database)
{
    // Inside another transaction this one is part of it: the outer one
    // commits or rolls back the whole.
    m_Done = sqlite3_get_autocommit(m_Database.m_Connection) == 0;
    // IMMEDIATE takes the write lock at once, so waiting for another writer happens here, under
    // the busy timeout. A plain BEGIN would take it at the first write, which can fail without
    // waiting if the transaction has read and another connection has written since.
    if (!m_Done)
        m_Database.Run("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction()
{
    // Reached when Commit was not called or threw. A nested transaction has m_Done set from the
    // start, so leaving it without Commit undoes nothing by itself; its changes stand or fall with
    // the outer one.
    if (!m_Done)
    {
        // The destructor may run while another exception unwinds, where a second one would end the
        // program. ROLLBACK can fail when SQLite has already rolled back by itself, as it may on a
        // full disk.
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
    // If COMMIT throws, m_Done stays false and the destructor rolls back. In a nested transaction
    // nothing is sent, so the changes are not yet on disk when this returns.
    if (!m_Done)
        m_Database.Run("COMMIT");
    m_Done = true;
}

// Scores each run as the trigger horse_standings_of_result does, and the two must stay alike. A
// win in class 8 with race_int 0 is group 1 and gives 25; a 7th place there counts as place 5 and
// gives 3, so the horse ends with total 28 and 2 races. A place with no row in cup_points gives 0.
void Database::AddHorseStandings(int64_t season, int64_t from, int64_t to)
{
    // In result order, so that a horse keeps the name of its latest run.
    Statement rows = Query(
        "SELECT r.side, r.user_id, h.champ_no, h.horse_name, "
        "COALESCE((SELECT points FROM cup_points WHERE place = MIN(r.place, 5) AND grp = "
        "CASE WHEN r.race_class = 8 AND r.race_int = 1 THEN 0 WHEN r.race_class = 8 THEN 1 "
        "WHEN r.race_class = 7 THEN 2 ELSE 3 END), 0) "
        "FROM race_results r JOIN result_horses h ON h.result_no = r.result_no "
        "WHERE r.created >= ? AND r.created < ? ORDER BY r.id",
        from, to);
    // Each run is added to the horse's row, the first creating it. Calling this twice for a season
    // would therefore double its totals. The reading statement stays open meanwhile, which works
    // because the INSERT is another statement and writes a table the SELECT does not read.
    while (rows.Step())
        Run("INSERT INTO horse_standings(season_id, side, user_id, champ_no, horse_name, total, races) "
            "VALUES(?, ?, ?, ?, ?, ?, 1) ON CONFLICT(season_id, side, user_id, champ_no) DO UPDATE SET "
            "total = total + excluded.total, races = races + 1, horse_name = excluded.horse_name",
            season, rows.Int(0), rows.Int(1), rows.Text(2), rows.Text(3), rows.Int(4));
}

// Each comparison is 1 or 0, so SUM counts the results that match. Wins in class 8 with race_int 1
// and in class 7 plus one 4th place give w0 1, w2 1, p1 2, p4 1 and races 3. The conditions must
// match those of the trigger standings_of_result. The INSERT has no conflict clause, so a player
// already in the scope makes it throw.
void Database::AddStandings(int64_t scope, int64_t from, int64_t to)
{
    Run("INSERT INTO standings(scope, side, user_id, w0, w1, w2, w3, p1, p2, p3, p4, races) "
        "SELECT ?, side, user_id, SUM(place = 1 AND race_class = 8 AND race_int = 1), "
        "SUM(place = 1 AND race_class = 8 AND race_int <> 1), SUM(place = 1 AND race_class = 7), "
        "SUM(place = 1 AND race_class NOT IN (7, 8)), SUM(place = 1), SUM(place = 2), SUM(place = 3), "
        "SUM(place > 3), COUNT(*) FROM race_results WHERE created >= ? AND created < ? GROUP BY side, user_id",
        scope, from, to);
}

// The fallback stands in for a missing row only: value cannot be NULL, and a setting stored as
// empty text is returned empty.
std::string Database::Setting(const std::string& key, const std::string& fallback)
{
    return QueryText("SELECT value FROM settings WHERE key = ?", key).value_or(fallback);
}

// One statement both adds and replaces, so no separate look for the key is needed first.
void Database::SetSetting(const std::string& key, const std::string& value)
{
    Run("INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value", key,
        value);
}
}
