// The loopback HTTPS stand-in of tests/standin, started for one test suite: it makes its own
// throw-away CA, and only the test trusts it. Stops when this object goes (its input closes).
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../host/temp_folder.h"

extern char** environ;

class ServiceStandIn {
 public:
  ServiceStandIn() {
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::string script = BRAMLOFT_STANDIN, folder = folder_.path().string();
    char* argv[] = {const_cast<char*>("python3"), script.data(), folder.data(), nullptr};
    const int spawned = posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    input_ = to_child[1];
    if (spawned != 0) throw std::runtime_error("could not start python3");
    std::FILE* out = ::fdopen(from_child[0], "r");
    char line[4096] = "";
    const bool ready = std::fgets(line, sizeof line, out) != nullptr;
    std::fclose(out);
    if (!ready) throw std::runtime_error("the stand-in did not start");
    const auto started = nlohmann::json::parse(line);
    port_ = started.at("port").get<int>();
    silent_port_ = started.at("silent_port").get<int>();
    std::ifstream ca(started.at("ca").get<std::string>());
    ca_pem_.assign(std::istreambuf_iterator<char>(ca), {});
  }
  ~ServiceStandIn() {
    ::close(input_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ServiceStandIn(const ServiceStandIn&) = delete;
  ServiceStandIn& operator=(const ServiceStandIn&) = delete;

  // "https://127.0.0.1:PORT" followed by path.
  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  std::string origin() const { return url(""); }
  int silent_port() const { return silent_port_; }
  // The PEM text of the stand-in's own CA.
  const std::string& ca_pem() const { return ca_pem_; }
  // What it has been asked, one line each: the method and the path without its query, or
  // "SILENT" for a connection to the silent port.
  std::vector<std::string> requests() const {
    std::vector<std::string> lines;
    std::ifstream log(folder_ / "requests.log");
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }
  // Waits until it has been asked more than `count` requests, and answers how many. The limit
  // only ends a run that went wrong: sized for a heavily loaded machine.
  std::size_t requests_past(std::size_t count) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    std::size_t asked = requests().size();
    for (; asked <= count && std::chrono::steady_clock::now() < until; asked = requests().size())
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return asked;
  }

 private:
  TempFolder folder_;
  pid_t pid_ = -1;
  int input_ = -1;
  int port_ = 0, silent_port_ = 0;
  std::string ca_pem_;
};
