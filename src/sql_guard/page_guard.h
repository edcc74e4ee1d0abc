// The engine-level half of the statement guard, installed on every connection that the page
// reaches through the SQL commands.
#pragma once

#include "data_files/connection.h"

// Installs the guard on a freshly opened connection, before anything else runs on it.
void install_page_guard(Connection& conn);
