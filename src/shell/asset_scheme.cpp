/*
 * Answers requests on the page scheme from the embedded asset table: each request is looked up,
 * decompressed from Brotli and returned with its media type and the server's content-security
 * policy. register_on must run before the first load so the engine routes the scheme here, and
 * serve then runs once per request, failing the request with an error rather than sending an empty
 * body.
 */
#include "shell/asset_scheme.h"

#include <string>

#include "shell/asset_lookup.h"
#include "shell/brotli.h"
#include "shell/gobject_ptr.h"
#include "shell/own_page.h"

void AssetServer::register_on(WebKitWebContext* context) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
  // The server is the callback's user data with no destroy notify, which is why it must outlive
  // the context.
  webkit_web_context_register_uri_scheme(
      context, kPageScheme,
      +[](WebKitURISchemeRequest* request, gpointer self) { static_cast<const AssetServer*>(self)->serve(request); },
      this, nullptr);
}

void AssetServer::serve(WebKitURISchemeRequest* request) const {
  const EmbeddedFile* asset = find_asset(assets_, webkit_uri_scheme_request_get_path(request));
  if (asset == nullptr) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // Decompressed on every request with nothing cached, so a broken asset fails each time with its
  // path and the decoder's reason.
  auto body = brotli_decompress(asset->data);
  if (!body) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "%s: %s", asset->path.data(), body.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const std::string type(media_type(asset->path));
  const auto size = static_cast<gint64>(body->size());
  // The body moves to the heap and the GBytes frees it through its free function, so the bytes
  // stay valid while the stream reads them.
  auto* owned = new std::string(std::move(*body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             +[](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  // The stream holds its own reference to the bytes, so this one is dropped.
  g_bytes_unref(bytes);

  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  // The header map replaces everything, Content-Type included: without it here, stylesheets
  // are refused under nosniff.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", policy_.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}
