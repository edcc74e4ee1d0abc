/* The yardstick of the import's commit: a naive single-threaded writer of the same rows. It reads
 * every row of `transactions`, `splits` and `txn_tags` from a data file that an import wrote (the
 * native benchmark's database after a "qif" run) into memory, makes a new file of the final
 * schema with the same accounts, categories, payees and tags, and then, timed, writes the rows
 * back one prepared single-row INSERT at a time in one transaction: the schema's indexes live,
 * SQLite's default settings, no balance triggers, no snapshots, no undo entry.
 * Usage: naive_writer SOURCE_DB NEW_DB SCHEMA_SQL. Prints {"rows":…,"write_ms":…}. */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "bench_util.h"

/* One column value of one row; texts live in the table's arena. */
typedef struct {
  int type;
  sqlite3_int64 integer;
  size_t offset;
  int length;
} Cell;

typedef struct {
  const char *name;
  int columns;
  size_t rows;
  Cell *cells;
  char *arena;
  size_t arena_used, arena_size;
} Table;

static size_t arena_add(Table *t, const void *bytes, int length) {
  if (t->arena_used + (size_t)length > t->arena_size) {
    t->arena_size = (t->arena_size + (size_t)length) * 2;
    t->arena = realloc(t->arena, t->arena_size);
  }
  memcpy(t->arena + t->arena_used, bytes, (size_t)length);
  t->arena_used += (size_t)length;
  return t->arena_used - (size_t)length;
}

static void load(sqlite3 *src, Table *t) {
  char sql[128];
  snprintf(sql, sizeof sql, "SELECT * FROM %s ORDER BY rowid", t->name);
  sqlite3_stmt *stmt;
  if (sqlite3_prepare_v2(src, sql, -1, &stmt, NULL)) die(src, "read");
  t->columns = sqlite3_column_count(stmt);
  size_t capacity = 1024;
  t->cells = malloc(capacity * (size_t)t->columns * sizeof(Cell));
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    if (t->rows == capacity) {
      capacity *= 2;
      t->cells = realloc(t->cells, capacity * (size_t)t->columns * sizeof(Cell));
    }
    for (int c = 0; c < t->columns; ++c) {
      Cell *cell = &t->cells[t->rows * (size_t)t->columns + (size_t)c];
      cell->type = sqlite3_column_type(stmt, c);
      if (cell->type == SQLITE_INTEGER) {
        cell->integer = sqlite3_column_int64(stmt, c);
      } else if (cell->type != SQLITE_NULL) {
        const unsigned char *text = sqlite3_column_text(stmt, c);
        cell->type = SQLITE_TEXT;
        cell->length = sqlite3_column_bytes(stmt, c);
        cell->offset = arena_add(t, text, cell->length);
      }
    }
    ++t->rows;
  }
  sqlite3_finalize(stmt);
}

static void write_rows(sqlite3 *db, const Table *t) {
  char sql[512];
  int at = snprintf(sql, sizeof sql, "INSERT INTO %s VALUES (", t->name);
  for (int c = 0; c < t->columns; ++c) at += snprintf(sql + at, sizeof sql - (size_t)at, c ? ",?" : "?");
  snprintf(sql + at, sizeof sql - (size_t)at, ")");
  sqlite3_stmt *stmt;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, NULL)) die(db, "prepare");
  for (size_t r = 0; r < t->rows; ++r) {
    for (int c = 0; c < t->columns; ++c) {
      const Cell *cell = &t->cells[r * (size_t)t->columns + (size_t)c];
      if (cell->type == SQLITE_INTEGER)
        sqlite3_bind_int64(stmt, c + 1, cell->integer);
      else if (cell->type == SQLITE_TEXT)
        sqlite3_bind_text(stmt, c + 1, t->arena + cell->offset, cell->length, SQLITE_STATIC);
      else
        sqlite3_bind_null(stmt, c + 1);
    }
    if (sqlite3_step(stmt) != SQLITE_DONE) die(db, "insert");
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s SOURCE_DB NEW_DB SCHEMA_SQL\n", argv[0]);
    return 2;
  }
  char *schema = read_file(argv[3]);
  if (!schema) die(NULL, "schema");
  sqlite3 *src = NULL;
  if (sqlite3_open_v2(argv[1], &src, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) die(src, "open source");
  Table tables[] = {{.name = "transactions"}, {.name = "splits"}, {.name = "txn_tags"}};
  size_t rows = 0;
  for (int i = 0; i < 3; ++i) {
    load(src, &tables[i]);
    rows += tables[i].rows;
  }
  sqlite3_close(src);

  remove(argv[2]);
  sqlite3 *db = NULL;
  if (sqlite3_open(argv[2], &db) != SQLITE_OK) die(db, "open");
  if (sqlite3_exec(db, schema, 0, 0, 0)) die(db, "schema");
  /* Every trigger goes: the writer keeps no balances. */
  sqlite3_stmt *stmt;
  if (sqlite3_prepare_v2(db,
                         "SELECT group_concat('DROP TRIGGER \"' || name || '\";', ' ') FROM sqlite_master "
                         "WHERE type = 'trigger'",
                         -1, &stmt, NULL) ||
      sqlite3_step(stmt) != SQLITE_ROW)
    die(db, "triggers");
  char *drops = sqlite3_mprintf("%s", (const char *)sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  if (sqlite3_exec(db, drops, 0, 0, 0)) die(db, "drop triggers");
  sqlite3_free(drops);
  if (sqlite3_prepare_v2(db, "ATTACH ?1 AS src", -1, &stmt, NULL)) die(db, "attach");
  sqlite3_bind_text(stmt, 1, argv[1], -1, SQLITE_STATIC);
  if (sqlite3_step(stmt) != SQLITE_DONE) die(db, "attach");
  sqlite3_finalize(stmt);
  if (sqlite3_exec(db,
                   "INSERT INTO accounts SELECT * FROM src.accounts; INSERT INTO categories SELECT * FROM "
                   "src.categories; INSERT INTO payees SELECT * FROM src.payees; INSERT INTO tags SELECT * FROM "
                   "src.tags; DETACH src;",
                   0, 0, 0))
    die(db, "names");

  double start = now_ms();
  if (sqlite3_exec(db, "BEGIN", 0, 0, 0)) die(db, "begin");
  for (int i = 0; i < 3; ++i) write_rows(db, &tables[i]);
  if (sqlite3_exec(db, "COMMIT", 0, 0, 0)) die(db, "commit");
  double ms = now_ms() - start;
  printf("{\"rows\":%zu,\"write_ms\":%.1f}\n", rows, ms);
  sqlite3_close(db);
  free(schema);
  return 0;
}
