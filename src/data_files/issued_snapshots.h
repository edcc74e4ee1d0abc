// The Quicken snapshots this host has made and not yet deleted, known by the path text the page
// received for each. They are the only files the page may attach, and the only ones that
// discard_temp deletes: a path the host did not issue, however it is spelled, matches none.
// What is left when the host ends is deleted with it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "data_files/quicken_snapshot.h"

class IssuedSnapshots {
 public:
  IssuedSnapshots() = default;
  IssuedSnapshots(const IssuedSnapshots&) = delete;
  IssuedSnapshots& operator=(const IssuedSnapshots&) = delete;
  ~IssuedSnapshots();

  // Records a snapshot made by snapshot_quicken_store, held until it is discarded; answers the path
  // text the page receives.
  std::string issue(HeldSnapshot snapshot);

  // The snapshot's file when `text` is the path text of one issued and not yet discarded.
  const std::filesystem::path* find(std::string_view text) const;

  // Deletes the snapshot named by `text` and its private folder; nothing when there is none.
  void discard(std::string_view text);

 private:
  std::map<std::string, HeldSnapshot, std::less<>> issued_;
};
