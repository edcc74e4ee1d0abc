// The command transport of one window: the page's calls arrive as JSON texts {cmd, args} on
// a script message handler with reply. Each call is checked before anything runs: the window's
// current page must be one of our own pages, and the permission table must grant the command
// to the window. Dialog-facility calls go to the native message boxes; program commands to the
// command handler; a name the handler does not take is answered as unknown.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "commands/invoke.h"
#include "config/permissions.h"

// Takes one permitted program command; false when the name is not one of the program's.
using CommandHandler = std::function<bool(InvokeMessage)>;

// The answer to a command the handler does not take.
std::string unknown_command_text(std::string_view command);

class WebWindow;

class CommandBridge {
 public:
  CommandBridge(const WebWindow& window, const PermissionAuthority& authority, const CommandHandler& handle_command)
      : window_(window), authority_(authority), handle_command_(handle_command) {}
  CommandBridge(const CommandBridge&) = delete;
  CommandBridge& operator=(const CommandBridge&) = delete;

  // Registers the channel on the window's content manager.
  void attach(WebKitUserContentManager* manager);

 private:
  void receive(JSCValue* message, WebKitScriptMessageReply* reply);

  const WebWindow& window_;
  const PermissionAuthority& authority_;
  const CommandHandler& handle_command_;
};
