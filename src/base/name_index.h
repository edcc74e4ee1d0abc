// Which stored name a name as written finds. Names are one name by their keys (base/name_key.h), yet
// a file of an earlier build may hold two names of one key ("Épargne" beside "épargne"): a name
// spelt exactly as one of them (in NFC) finds that one, any other spelling the first stored. Every
// lookup of a stored account, category, payee or tag on the host keeps this rule; the page keeps
// the same (ui/src/core/nameIndex.ts).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/name_key.h"

template <class T>
class NameIndex {
 public:
  // Adds a name stored after those already held, with what it stands for.
  void add(std::string_view stored, T value) {
    std::string spelling = nfc_text(stored);
    std::string key = name_key(spelling);
    if (first_.contains(key))
      twins_[key].push_back(Named{std::move(spelling), std::move(value)});
    else
      first_.emplace(std::move(key), Named{std::move(spelling), std::move(value)});
  }

  // What the written name finds, or null; the pointer holds until the next add.
  const T* find(std::string_view written) const {
    std::string spelling = nfc_text(written);
    auto it = first_.find(name_key(spelling));
    if (it == first_.end()) return nullptr;
    if (auto twins = twins_.find(it->first); twins != twins_.end() && spelling != it->second.spelling)
      for (const Named& twin : twins->second)
        if (twin.spelling == spelling) return &twin.value;
    return &it->second.value;
  }

 private:
  struct Named {
    std::string spelling;  // NFC
    T value;
  };
  std::unordered_map<std::string, Named> first_;
  // The later names of a key that more than one stored name has, in the order stored.
  std::unordered_map<std::string, std::vector<Named>> twins_;
};
