// Objects still alive when the process ends are destroyed by the world's own static destructor,
// whose place in the exit order depends on what the process happened to touch first. Each object
// releases its generation slot as it goes, so the generation table must still be there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/World.h"

extern char** environ;

namespace tw {
namespace {

TEST(ExitOrder, AProcessEndingWithObjectsAliveEndsCleanly) {
  // In the fresh process this test starts, the world is made before any object, so its static is
  // destroyed after the generation table would be, with objects in it.
  if (std::getenv("TW_EXIT_ORDER_CHILD") != nullptr) {
    World& world = World::Get();
    for (int i = 0; i < 8; ++i) world.Create("Survivor");
    std::exit(0);
  }
  const std::string err = ::testing::TempDir() + "/tw-exit-order-" + std::to_string(::getpid()) + ".txt";
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=ExitOrder.AProcessEndingWithObjectsAliveEndsCleanly";
  char* argv[] = {self.data(), filter.data(), nullptr};
  std::vector<std::string> envText = {"TW_EXIT_ORDER_CHILD=1"};
  for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(err.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.str();
  EXPECT_EQ(text.str().find("Sanitizer"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace tw
