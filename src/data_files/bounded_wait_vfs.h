// The file system under the data file's connection: the default one with its waits bounded.
// SQLite sleeps between tries when another program holds what it needs: its busy handler up to
// the busy timeout, and, where a WAL read cannot begin, a loop of its own of about ten seconds
// that no setting shortens before it answers "locking protocol". Here a run of such sleeps on one
// thread ends after the busy timeout, so every refusal of that kind comes within the same wait.
#pragma once

// The name to open the data file's connection with: the default file system as it is now, its
// sleeps bounded (registered at the first call for that file system).
const char* bounded_wait_vfs_name();
