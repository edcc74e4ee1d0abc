// The scripts the shell runs in its own pages before the page's script: the internals global
// (which the page tests for to know it runs in the host, and which receives window events) and
// the dialog facility's native alert and confirm.
#pragma once

#include <webkit2/webkit2.h>

// The name of the script message handler that carries command calls.
inline constexpr const char* kCommandChannel = "bramloft";

// Adds both scripts to the manager: document start, top frame only, own pages only.
void add_page_scripts(WebKitUserContentManager* manager);
