#include "sql_guard/page_guard.h"

void install_page_guard(Connection&) {}
