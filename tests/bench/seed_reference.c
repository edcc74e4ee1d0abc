/* The native benchmark's seeding done by a bare C program, as the yardstick for its synthetic
 * mode: the same final schema, the same connection settings and the same single-row inserts in
 * one transaction. Usage: seed_reference DB SCHEMA_SQL N. Prints {"import_ms":…,"transactions":N}. */
#include <sqlite3.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "bench_util.h"

/* The benchmark's batch id: "f" and the nanoseconds since 1970 in base 36. Its length matters:
 * it changes the size of every row, and with it how SQLite fills its pages. */
static void batch_id(char *out) {
  /* Digits are produced least significant first and copied back in reverse after the 'f'. A 64-bit
     count needs at most 13 base-36 digits, so the result fits in batch[32]; a count of zero would
     leave just "f". */
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  unsigned long long n = (unsigned long long)ts.tv_sec * 1000000000ull + (unsigned long long)ts.tv_nsec;
  char digits[32];
  int len = 0;
  for (; n > 0; n /= 36) digits[len++] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
  *out++ = 'f';
  while (len > 0) *out++ = digits[--len];
  *out = '\0';
}

/* sqlite3_reset keeps the bound values, which is why the columns that never change are bound once
   before the loop. */
static void step(sqlite3 *db, sqlite3_stmt *stmt) {
  if (sqlite3_step(stmt) != SQLITE_DONE) die(db, "insert");
  sqlite3_reset(stmt);
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s DB SCHEMA_SQL N\n", argv[0]);
    return 2;
  }
  /* N is not checked: a non-number gives 0, and then only the payees are written. */
  uint64_t n = strtoull(argv[3], NULL, 10);
  char *schema = read_file(argv[2]);
  if (!schema) die(NULL, "schema");
  /* Removing the file first means the schema is always run on a new, empty file. */
  remove(argv[1]);
  sqlite3 *db = NULL;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                      NULL) != SQLITE_OK)
    die(db, "open");
  /* INSERT OR IGNORE lets the set-up go through even if the schema already holds account 1 or
     category 1. */
  if (sqlite3_exec(db, "PRAGMA foreign_keys=ON; PRAGMA busy_timeout=5000; PRAGMA journal_mode=WAL;", 0, 0, 0) ||
      sqlite3_exec(db, schema, 0, 0, 0) ||
      sqlite3_exec(db,
                   "INSERT OR IGNORE INTO accounts (id, name, type, balance_cached) VALUES (1, 'Bench Checking', "
                   "'checking', 0); INSERT OR IGNORE INTO categories (id, name, is_income) VALUES (1, 'Food', 0);",
                   0, 0, 0))
    die(db, "set-up");

  char batch[32];
  batch_id(batch);
  /* The clock starts before BEGIN IMMEDIATE and the three prepares, so their cost counts in
     import_ms. */
  double start = now_ms();
  sqlite3_stmt *payee, *txn, *split;
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", 0, 0, 0) ||
      sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO payees (id, name) VALUES (?,?)", -1, &payee, NULL) ||
      sqlite3_prepare_v2(db,
                         "INSERT INTO transactions (id, account_id, date, num, payee_id, memo, amount, status, fitid, "
                         "inv_id, import_fp, import_batch) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                         -1, &txn, NULL) ||
      sqlite3_prepare_v2(db,
                         "INSERT INTO splits (id, txn_id, category_id, transfer_account_id, link_split_id, memo, "
                         "amount) VALUES (?,?,?,?,?,?,?)",
                         -1, &split, NULL))
    die(db, "prepare");
  /* Payees get ids 1 to 20, named Payee0 to Payee19; each transaction refers to one of them as j %
     20 + 1. */
  for (int k = 1; k <= 20; ++k) {
    char name[16];
    snprintf(name, sizeof name, "Payee%d", k - 1);
    sqlite3_bind_int64(payee, 1, k);
    sqlite3_bind_text(payee, 2, name, -1, SQLITE_TRANSIENT);
    step(db, payee);
  }
  /* These are bound once for every row: account 1, an empty status and the batch id. num, memo,
     fitid and inv_id are never bound and stay NULL, as do the split's transfer, link and memo. */
  sqlite3_bind_int64(txn, 2, 1);
  sqlite3_bind_text(txn, 8, "", 0, SQLITE_STATIC);
  sqlite3_bind_text(txn, 12, batch, -1, SQLITE_STATIC);
  sqlite3_bind_int64(split, 3, 1);
  for (uint64_t j = 0; j < n; ++j) {
    char date[16], fp[32];
    /* For example, j = 0 gives 250000, j = 1 gives -(37) - 1000 = -1037, and j = 1000 gives
       -(37000 % 30000) - 1000 = -8000. */
    int64_t amount = j % 7 == 0 ? 250000 : -(int64_t)(j * 37 % 30000) - 1000;
    /* The day cycles 1 to 28, the month steps every 28 rows and the year every 336 rows over 2005
       to 2024, so every date is real. For example, j = 400 gives 2006-03-09. */
    int date_len = snprintf(date, sizeof date, "%04d-%02d-%02d", (int)((j / 336) % 20 + 2005), (int)((j / 28) % 12 + 1),
                            (int)(j % 28 + 1));
    int fp_len = snprintf(fp, sizeof fp, "fp-%llu", (unsigned long long)j);
    sqlite3_bind_int64(txn, 1, (int64_t)j + 1);
    /* Binding stack buffers as static works here because each step finishes before the next pass
       rewrites date and fp. */
    sqlite3_bind_text(txn, 3, date, date_len, SQLITE_STATIC);
    sqlite3_bind_int64(txn, 5, (int64_t)(j % 20 + 1));
    sqlite3_bind_int64(txn, 7, amount);
    sqlite3_bind_text(txn, 11, fp, fp_len, SQLITE_STATIC);
    step(db, txn);
    /* Each transaction gets one split with the same id, category 1 and the whole amount. */
    sqlite3_bind_int64(split, 1, (int64_t)j + 1);
    sqlite3_bind_int64(split, 2, (int64_t)j + 1);
    sqlite3_bind_int64(split, 7, amount);
    step(db, split);
  }
  if (sqlite3_exec(db, "COMMIT", 0, 0, 0)) die(db, "commit");
  double ms = now_ms() - start;
  printf("{\"import_ms\":%.0f,\"transactions\":%llu}\n", ms, (unsigned long long)n);
  sqlite3_finalize(payee);
  sqlite3_finalize(txn);
  sqlite3_finalize(split);
  sqlite3_close(db);
  free(schema);
  return 0;
}
