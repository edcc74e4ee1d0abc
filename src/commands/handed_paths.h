// The files the page may name: only paths the host itself handed to it. A page that could name
// any path could make the host create, copy or read a file wherever the user may write (a new
// data file at ~/.ssh/authorized_keys holds page-chosen lines in its pages). The host hands out
// the answers of its file dialogs in this run, the backups it listed, the recent list, the open
// data file, the file it started on and the benchmark's input named by SORVIK_BENCH.
#pragma once

#include <expected>
#include <string>

#include "commands/host_state.h"
#include "commands/invoke.h"

// Records a path the host handed to the page, as the page received it.
void hand_out_path(HostStates& states, std::string text);

// The text argument `name` when it is a path the host handed out; a path never handed out is
// refused with one text for every command, quoting a short piece of it.
std::expected<std::string, std::string> handed_path_arg(HostStates& states, const InvokeMessage& msg, const char* name);
