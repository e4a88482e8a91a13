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

#include "engine/scene/World.h"

extern char** environ;

namespace tw {
namespace {

// Run alone in a fresh process by the test below: the world is made before any object, so its
// static is destroyed after the generation table would be, with objects in it.
TEST(ExitOrder, DISABLED_ExitWithObjectsAlive) {
  World& world = World::Get();
  for (int i = 0; i < 8; ++i) world.Create("Survivor");
  std::exit(0);
}

TEST(ExitOrder, AProcessEndingWithObjectsAliveEndsCleanly) {
  const std::string err = ::testing::TempDir() + "/tw-exit-order-" + std::to_string(::getpid()) + ".txt";
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=ExitOrder.DISABLED_ExitWithObjectsAlive";
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ), 0);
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
