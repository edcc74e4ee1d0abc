#include "data_files/issued_snapshots.h"

#include "data_files/path_text.h"
#include "data_files/quicken_snapshot.h"

IssuedSnapshots::~IssuedSnapshots() {
  for (const auto& [text, snapshot] : issued_) delete_quicken_snapshot(snapshot);
}

std::string IssuedSnapshots::issue(std::filesystem::path snapshot) {
  std::string text = path_text(snapshot);
  issued_.insert_or_assign(text, std::move(snapshot));
  return text;
}

const std::filesystem::path* IssuedSnapshots::find(std::string_view text) const {
  auto it = issued_.find(text);
  return it == issued_.end() ? nullptr : &it->second;
}

void IssuedSnapshots::discard(std::string_view text) {
  auto it = issued_.find(text);
  if (it == issued_.end()) return;
  delete_quicken_snapshot(it->second);
  issued_.erase(it);
}
