/*
 * The page-loaded hook, which takes no action.
 */
#include "main/page_lifecycle.h"

void page_loaded(HostContext&) {}
