// What the host does when its page (re)loads.
#pragma once

#include "commands/command.h"

// Called by the shell on the window thread each time our page starts loading, before its
// first command can arrive.
void page_loaded(HostContext& ctx);
