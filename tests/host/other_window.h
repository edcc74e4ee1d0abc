// Another window of the program on a data file, for host tests: a process of its own that holds the
// file (base/file_hold.h) as another running instance does, until the object goes.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/file_hold.h"

class OtherWindow {
 public:
  explicit OtherWindow(const std::filesystem::path& file) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      auto hold = FileHold::take(file);
      const char answer = hold ? 'y' : 'n';
      (void)::write(ready[1], &answer, 1);
      ::pause();
      ::_exit(0);
    }
    char answer = 0;
    held_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~OtherWindow() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;

  // Whether the other window holds the file.
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};
