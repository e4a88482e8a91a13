#pragma once
#include <string>
#include <vector>

namespace tw::test {

/// The file operations the faulty file system can make fail.
enum class FaultOp { Write, Sync, Truncate, Delete };

const char* FaultOpName(FaultOp op);

/// One planned failure: the `call`-th call (from 1, counted per operation since `Reset`) of `op`
/// returns `code`. A sticky fault keeps failing every later call of `op` too, as a full disk does
/// until room is made. A failing write first writes the front half of its bytes, as a write cut
/// short by a full disk or a pulled cable leaves them.
struct Fault {
  FaultOp op;
  int call;
  int code;
  bool sticky = false;
};

/// A SQLite file system for tests that passes everything to the default one except the failures
/// it is told to report. Open a database with `kName` as its file system to use it. Syncs are
/// counted but not passed on: what a power cut leaves is not what these tests look at, and the
/// real flushes would make a sweep of hundreds of cases slow. Not thread-safe.
class FaultyVfs {
 public:
  static constexpr const char* kName = "tw-faulty";

  /// Registers the file system (once; later calls do nothing). It never becomes the default.
  static void Install();
  /// Forgets every planned failure and restarts the call counts.
  static void Reset();
  static void Plan(const Fault& fault);
  /// Ends every sticky failure of `op` (room was made on the disk).
  static void Heal(FaultOp op);
  /// Calls of `op` since `Reset`.
  static int Calls(FaultOp op);
  /// Failures reported since `Reset`, of `op` / of every operation.
  static int Injected(FaultOp op);
  static int Injected();
};

}  // namespace tw::test
