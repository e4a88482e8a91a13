#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tw::test {

/// What one run of the built game printed and how it ended.
struct ProgramResult {
  int exitCode = -1;  ///< 124 when it ran past its time limit, 128 + N when signal N ended it
  std::string out;
  std::string err;
};

/// Starts `argv` (a program, found on the path, and its arguments) with the environment `envp`,
/// standard input from /dev/null and its output and errors in the files named; 0 when it cannot
/// start. The caller waits for it.
inline pid_t StartProgram(std::vector<std::string> argvText, char* const* envp, const std::string& outPath,
                          const std::string& errPath) {
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

/// Runs the game binary `binary` with `args` in a fresh process, under a time limit so a hang
/// shows as exit 124. `env` entries are set for the child (an empty value sets the variable to
/// the empty string); `unset` names variables to remove.
inline ProgramResult RunProgram(const std::string& binary, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env = {},
                                const std::vector<std::string>& unset = {}, int seconds = 120) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tw-run-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path outPath = dir / "out.txt";
  const fs::path errPath = dir / "err.txt";

  std::vector<std::string> argvText = {"timeout", "-s", "KILL", std::to_string(seconds), binary};
  argvText.insert(argvText.end(), args.begin(), args.end());

  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [k, v] : env) merged[k] = v;
  for (const std::string& k : unset) merged.erase(k);
  // No sound card on test machines.
  merged.emplace("SDL_AUDIODRIVER", "dummy");
  std::vector<std::string> envText;
  for (const auto& [k, v] : merged) envText.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  ProgramResult result;
  if (const pid_t pid = StartProgram(argvText, envp.data(), outPath.string(), errPath.string()); pid != 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
    // timeout reports a child it had to kill as 128 + 9.
    if (result.exitCode == 137) result.exitCode = 124;
  }
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  result.out = slurp(outPath);
  result.err = slurp(errPath);
  fs::remove_all(dir);
  return result;
}

/// Runs the built game (`TW_BINARY`), as RunProgram does.
inline ProgramResult RunGame(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
                             const std::vector<std::string>& unset = {}, int seconds = 120) {
  return RunProgram(TW_BINARY, args, env, unset, seconds);
}

/// True when a sanitizer of the sanitizer build reported anything.
inline bool SanitizerSpoke(const std::string& err) {
  return err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
}

}  // namespace tw::test
