/*
 * Rewrites a content-security policy so the given script hashes are allowed: the policy is split
 * into trimmed directives, each script-src is extended or one is created, and the parts are joined
 * again with "; ".
 */
#include "shell/content_policy.h"

#include <vector>

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::vector<std::string> directives(std::string_view policy) {
  std::vector<std::string> out;
  while (!policy.empty()) {
    auto end = policy.find(';');
    auto directive = trim(policy.substr(0, end));
    // Empty pieces, from ";;" or a trailing ";", are dropped.
    if (!directive.empty()) out.emplace_back(directive);
    policy = end == std::string_view::npos ? std::string_view() : policy.substr(end + 1);
  }
  return out;
}

bool named(std::string_view directive, std::string_view name) {
  // A name matches only whole: "script-src-elem" is not "script-src".
  return directive.starts_with(name) && (directive.size() == name.size() || directive[name.size()] == ' ');
}

}  // namespace

std::string served_policy(std::string_view configured, std::span<const std::string_view> script_hashes) {
  auto parts = directives(configured);
  std::string hashes;
  for (auto hash : script_hashes) (hashes += ' ') += hash;
  bool added = false;
  for (auto& directive : parts) {
    if (named(directive, "script-src")) {
      directive += hashes;
      added = true;
    }
  }
  // For "default-src 'self'; img-src data:" and hash h, the result is "default-src 'self'; img-src
  // data:; script-src 'self' h".
  if (!added) {
    std::string script_src = "script-src";
    for (const auto& directive : parts)
      if (named(directive, "default-src")) script_src += directive.substr(std::string_view("default-src").size());
    parts.push_back(script_src + hashes);
  }
  std::string policy;
  for (const auto& directive : parts) {
    if (!policy.empty()) policy += "; ";
    policy += directive;
  }
  return policy;
}
