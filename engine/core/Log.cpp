/*
 * Passes each message to the live captures and, if its channel's switch is on, to stderr. LogError
 * and LogDebug both go through WriteLog, which walks the chain of LogCapture objects from the
 * newest to the oldest. Errors are echoed by default, debug messages are not.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <string>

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
    // The precision is needed because a string_view need not end in a null.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  }
}

std::string LogQuoted(std::string_view value, std::size_t maxBytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  // The limit counts bytes before escaping, so the quoted text can be longer.
  const std::string_view shown = value.substr(0, maxBytes);
  std::string out;
  out.reserve(shown.size() + 16);
  out.push_back('"');
  for (const char c : shown) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out.append("\\n");
    } else if (c == '\t') {
      out.append("\\t");
    } else if (b < 0x20 || b >= 0x7f) {
      // Bytes outside printable ASCII become hex, so a UTF-8 "é" shows as \xc3\xa9.
      out.append("\\x");
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  if (shown.size() < value.size()) out.append("... (" + std::to_string(value.size()) + " bytes)");
  return out;
}

void LogError(std::string_view message) { WriteLog(LogChannel::Error, message); }
void LogDebug(std::string_view message) { WriteLog(LogChannel::Debug, message); }
void SetDebugLogToStderr(bool on) { debugToStderr = on; }
bool DebugLogRead() { return debugToStderr || capture != nullptr; }
void SetErrorLogToStderr(bool on) { errorToStderr = on; }
bool ErrorLogToStderr() { return errorToStderr; }

// Captures form a stack through `previous_`: they must be destroyed in reverse order of creation,
// or `capture` would point at the wrong one.
LogCapture::LogCapture() : previous_(capture) { capture = this; }
LogCapture::~LogCapture() { capture = previous_; }

}  // namespace tw
