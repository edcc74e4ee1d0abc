// Serves the embedded page on the application's own URL scheme, with the content-security
// policy, from the GTK thread.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "config/embedded_files.h"

class AssetServer {
 public:
  AssetServer(EmbeddedFiles assets, std::string policy) : assets_(assets), policy_(std::move(policy)) {}

  // Registers the scheme on the context, secure and CORS-enabled; call before the first load.
  // The server must outlive the context.
  void register_on(WebKitWebContext* context);

 private:
  void serve(WebKitURISchemeRequest* request) const;

  EmbeddedFiles assets_;
  std::string policy_;
};
