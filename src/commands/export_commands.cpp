// Writing an exported text to the file the user chose in the save dialog.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "commands/args.h"
#include "commands/command_bodies.h"

namespace {

std::string os_error(int err) { return fmt::format("{} (os error {})", std::strerror(err), err); }

}  // namespace

namespace command_bodies {

CommandResult write_text_file(HostContext&, const InvokeMessage& msg) {
  auto path = required_arg<std::string>(msg, "path");
  if (!path) return std::unexpected(path.error());
  auto contents = required_arg<std::string>(msg, "contents");
  if (!contents) return std::unexpected(contents.error());

  int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(os_error(errno));
  const char* data = contents->data();
  std::size_t left = contents->size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      std::string error = written < 0 ? os_error(errno) : "failed to write whole buffer";
      ::close(fd);
      return std::unexpected(error);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0) return std::unexpected(os_error(errno));
  return null_answer();
}

}  // namespace command_bodies
