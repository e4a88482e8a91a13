#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tw {

/// The engine's two logs. The error log always goes to standard error; the debug log only when
/// enabled (`--log debug`). Tests capture either with a `LogCapture`.
enum class LogChannel { Debug, Error };

void LogError(std::string_view message);
void LogDebug(std::string_view message);
/// Someone reads the debug log now (standard error or a capture): lines that take work to put
/// together can be skipped otherwise.
bool DebugLogRead();

/// A value from outside data made fit for a log line: in double quotes, with quotes, backslashes,
/// control bytes and bytes beyond ASCII escaped ("\n", "\x1b", "\xc3"), and cut after `maxBytes`
/// bytes of the value with its whole length said, so a huge or binary value can neither flood
/// the log nor garble the terminal.
std::string LogQuoted(std::string_view value, std::size_t maxBytes = 64);

/// Sends debug lines to standard error as well (off by default).
void SetDebugLogToStderr(bool on);
/// Silences the standard-error echo of the error log (tests that provoke errors on purpose).
void SetErrorLogToStderr(bool on);
/// Whether the error log goes to standard error now.
bool ErrorLogToStderr();

/// Records every line written to either log while it lives. Captures nest; the newest sees all.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::string& Errors() const { return errors_; }
  const std::string& Debug() const { return debug_; }
  /// True when some error line contains `text`.
  bool HasError(std::string_view text) const { return errors_.find(text) != std::string::npos; }
  bool HasDebug(std::string_view text) const { return debug_.find(text) != std::string::npos; }
  void Clear() { errors_.clear(); debug_.clear(); }

 private:
  friend void WriteLog(LogChannel, std::string_view);
  std::string errors_;
  std::string debug_;
  LogCapture* previous_ = nullptr;
};

}  // namespace tw
