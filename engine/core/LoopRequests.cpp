/*
 * Keeps the posted calls and the stop request in shared state until the main loop asks for them.
 */
#include "engine/core/LoopRequests.h"

#include <vector>

namespace tw {
namespace {
std::vector<std::function<void()>> posted;
std::vector<std::function<void()>> running;
bool quit = false;
int exitCode = 0;
}  // namespace

void LoopRequests::Post(std::function<void()> fn) { posted.push_back(std::move(fn)); }

void LoopRequests::RunPosted() {
  if (!posted.empty()) {
    // Swapping first lets a call post another without changing the list being walked; the new one
    // waits in `posted`.
    running.swap(posted);
    for (auto& fn : running) fn();
    running.clear();
  }
}

void LoopRequests::ClearPosted() { posted.clear(); }

// Only records the request; a later call replaces the code.
void LoopRequests::Quit(int code) {
  quit = true;
  exitCode = code;
}

bool LoopRequests::QuitRequested() { return quit; }
int LoopRequests::ExitCode() { return exitCode; }

void LoopRequests::ClearQuit() {
  quit = false;
  exitCode = 0;
}

}  // namespace tw
