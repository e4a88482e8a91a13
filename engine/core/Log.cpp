/*
 * Sends each log line to the live captures and, if its channel's switch is on, to standard error.
 * The captures form a linked list through `previous_`, with `capture` pointing at the newest.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace tw {
namespace {
bool debugToStderr = false;
bool errorToStderr = true;
LogCapture* capture = nullptr;
}  // namespace

void WriteLog(LogChannel channel, std::string_view message) {
  for (LogCapture* c = capture; c != nullptr; c = c->previous_) {
    std::string& out = channel == LogChannel::Error ? c->errors_ : c->debug_;
    out.append(message);
    out.push_back('\n');
  }
  const bool echo = channel == LogChannel::Error ? errorToStderr : debugToStderr;
  if (echo) {
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  }
}

void LogError(std::string_view message) { WriteLog(LogChannel::Error, message); }
void LogDebug(std::string_view message) { WriteLog(LogChannel::Debug, message); }
void SetDebugLogToStderr(bool on) { debugToStderr = on; }
bool DebugLogRead() { return debugToStderr || capture != nullptr; }
void SetErrorLogToStderr(bool on) { errorToStderr = on; }

LogCapture::LogCapture() : previous_(capture) { capture = this; }
// Restores the outer capture, so captures must be destroyed in reverse order of creation.
LogCapture::~LogCapture() { capture = previous_; }

}  // namespace tw
