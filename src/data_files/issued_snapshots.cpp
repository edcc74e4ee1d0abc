#include "data_files/issued_snapshots.h"

#include "data_files/path_text.h"

IssuedSnapshots::~IssuedSnapshots() {
  for (const auto& [text, snapshot] : issued_) delete_quicken_snapshot(snapshot.file);
}

std::string IssuedSnapshots::issue(HeldSnapshot snapshot) {
  std::string text = path_text(snapshot.file);
  issued_.erase(text);
  issued_.emplace(text, std::move(snapshot));
  return text;
}

const std::filesystem::path* IssuedSnapshots::find(std::string_view text) const {
  auto it = issued_.find(text);
  return it == issued_.end() ? nullptr : &it->second.file;
}

void IssuedSnapshots::discard(std::string_view text) {
  auto it = issued_.find(text);
  if (it == issued_.end()) return;
  delete_quicken_snapshot(it->second.file);
  issued_.erase(it);
}
