// Answers one command call of the page through its pending script-message reply. resolve and
// reject may be called from any thread; the answer and the release of the reply happen on
// the GTK thread.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "commands/invoke.h"

class ReplyResponder final : public Responder {
 public:
  // Keeps its own references to the reply and to the message's script context.
  ReplyResponder(WebKitScriptMessageReply* reply, JSCContext* context);
  ~ReplyResponder() override;

  // The page's invoke parses the text: one parse, in the page, whatever the answer's size.
  void resolve(std::string json_text) override;
  void reject(std::string text) override;

 private:
  struct Pending;
  std::shared_ptr<Pending> pending_;
};
