// A link that another program flips between two files at the worst moment, for tests: while an
// object of this type lives, the default VFS points the link at the other file each time SQLite has
// just resolved the link's path. What SQLite reads through one resolution and what it opens through
// the next are then two different files. One object at a time.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace flipping_link_detail {

inline sqlite3_vfs* real_vfs = nullptr;
inline sqlite3_vfs vfs{};
inline std::filesystem::path link;
inline std::filesystem::path targets[2];
inline int flips = 0;

inline int full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
  const int rc = real_vfs->xFullPathname(real_vfs, name, size, out);
  if (name != nullptr && link == name) {
    const std::filesystem::path next = link.native() + ".next";
    std::filesystem::create_symlink(targets[++flips % 2], next);
    std::filesystem::rename(next, link);
  }
  return rc;
}

}  // namespace flipping_link_detail

class FlippingLinkVfs {
 public:
  // Makes `link` point at `first`; it flips to `second` and back from then on.
  FlippingLinkVfs(const std::filesystem::path& link, const std::filesystem::path& first,
                  const std::filesystem::path& second) {
    namespace d = flipping_link_detail;
    d::link = link;
    d::targets[0] = first;
    d::targets[1] = second;
    d::flips = 0;
    std::filesystem::create_symlink(first, link);
    d::real_vfs = sqlite3_vfs_find(nullptr);
    d::vfs = *d::real_vfs;
    d::vfs.pNext = nullptr;
    d::vfs.zName = "flipping-link";
    d::vfs.xFullPathname = d::full_pathname;
    sqlite3_vfs_register(&d::vfs, 1);
  }
  // The default VFS it stood in for is the default again, not whichever VFS was registered next.
  ~FlippingLinkVfs() {
    sqlite3_vfs_unregister(&flipping_link_detail::vfs);
    sqlite3_vfs_register(flipping_link_detail::real_vfs, 1);
  }
  FlippingLinkVfs(const FlippingLinkVfs&) = delete;
  FlippingLinkVfs& operator=(const FlippingLinkVfs&) = delete;

  int flips() const { return flipping_link_detail::flips; }
};
