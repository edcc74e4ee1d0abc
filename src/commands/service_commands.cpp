// The online services' commands: one HTTPS exchange, and the page's secrets in the keyring.
// They run as tasks, never on the window thread (an exchange can take two minutes, and the
// keyring may wait for the user to unlock it), and take their kind's turn one at a time. The
// secret commands take only the keys of the open data file's own secrets.
#include <array>
#include <fmt/format.h>
#include <mutex>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/args.h"
#include "commands/command_bodies.h"
#include "data_files/path_text.h"
#include "services/https_request.h"
#include "services/secret_keyring.h"

namespace {

// The page keeps each secret of a data file under its service word, ":" and the file's path as
// db_path answers it; a key of any other file is refused before the keyring is asked.
constexpr std::array kSecretServices = {std::string_view("simplefin"), std::string_view("alphavantage")};

std::expected<void, std::string> of_open_file(HostContext& ctx, const std::string& key) {
  const std::string path = path_text(*ctx.states.db.current_path.lock());
  for (auto service : kSecretServices)
    if (key == fmt::format("{}:{}", service, path)) return {};
  return std::unexpected(std::string("Only the secrets of the open data file can be reached"));
}

}  // namespace

namespace command_bodies {

CommandResult https_request(HostContext& ctx, const InvokeMessage& msg) {
  auto method = required_arg<std::string>(msg, "method");
  if (!method) return std::unexpected(method.error());
  auto url = required_arg<std::string>(msg, "url");
  if (!url) return std::unexpected(url.error());
  auto headers = required_arg<HeaderList>(msg, "headers");
  if (!headers) return std::unexpected(headers.error());
  std::lock_guard turn(ctx.states.services.https_turn);
  auto answer = ::https_request({std::move(*method), std::move(*url), std::move(*headers)}, ctx.states.services.https);
  if (!answer) return std::unexpected(answer.error());
  return JsonText{nlohmann::ordered_json{{"status", answer->status}, {"body", std::move(answer->body)}}.dump()};
}

CommandResult secret_get(HostContext& ctx, const InvokeMessage& msg) {
  auto key = required_arg<std::string>(msg, "key");
  if (!key) return std::unexpected(key.error());
  if (auto own = of_open_file(ctx, *key); !own) return std::unexpected(own.error());
  std::lock_guard turn(ctx.states.services.keyring_turn);
  auto value = ::secret_get(*key);
  if (!value) return std::unexpected(value.error());
  return json_answer(*value ? nlohmann::json(**value) : nlohmann::json(nullptr));
}

CommandResult secret_set(HostContext& ctx, const InvokeMessage& msg) {
  auto key = required_arg<std::string>(msg, "key");
  if (!key) return std::unexpected(key.error());
  auto value = required_arg<std::string>(msg, "value");
  if (!value) return std::unexpected(value.error());
  if (auto own = of_open_file(ctx, *key); !own) return std::unexpected(own.error());
  std::lock_guard turn(ctx.states.services.keyring_turn);
  if (auto stored = ::secret_set(*key, *value); !stored) return std::unexpected(stored.error());
  return null_answer();
}

CommandResult secret_clear(HostContext& ctx, const InvokeMessage& msg) {
  auto key = required_arg<std::string>(msg, "key");
  if (!key) return std::unexpected(key.error());
  if (auto own = of_open_file(ctx, *key); !own) return std::unexpected(own.error());
  std::lock_guard turn(ctx.states.services.keyring_turn);
  if (auto cleared = ::secret_clear(*key); !cleared) return std::unexpected(cleared.error());
  return null_answer();
}

}  // namespace command_bodies
