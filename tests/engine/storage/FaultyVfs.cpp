/*
 * Implements a SQLite file system that forwards to the default one and fails chosen calls. Open
 * puts a small header in front of the default file's own storage, and SQLite then reaches the file
 * through kMethods, whose functions find the wrapped file by that header. Write, Truncate, Sync
 * and Delete first ask Check, which counts the call and looks for a planned fault. Plans and
 * counts sit in one process-wide State shared by all open files, so call numbers run across the
 * database and its journal together.
 */
#include "FaultyVfs.h"

#include <sqlite3.h>

#include <array>
#include <cstdlib>

namespace tw::test {
namespace {

struct State {
  // Both arrays are indexed by the value of FaultOp, so a new operation there needs a larger size
  // here.
  std::array<int, 4> calls{};
  std::array<int, 4> injected{};
  std::vector<Fault> planned;
};

State& S() {
  static State state;
  return state;
}

// Counts the call of `op` and returns the code it must fail with, or SQLITE_OK.
int Check(FaultOp op) {
  State& s = S();
  // Incremented before use, so the first call is number 1, as Fault::call expects.
  const int n = ++s.calls[static_cast<int>(op)];
  for (const Fault& f : s.planned) {
    // With call = 3, a plain fault hits call 3 alone and a sticky one hits 3, 4, 5 and on. If
    // several faults match, the one planned first supplies the code and one injection is counted.
    if (f.op == op && (f.call == n || (f.sticky && n > f.call))) {
      ++s.injected[static_cast<int>(op)];
      return f.code;
    }
  }
  return SQLITE_OK;
}

// A null name asks SQLite for its default file system. This must never be the faulty one, or each
// forwarded call would come straight back here.
sqlite3_vfs* Real() { return sqlite3_vfs_find(nullptr); }

// The wrapped file sits right behind this header, in the room SQLite gives each open file.
struct File {
  // Must stay the first member: SQLite holds a pointer to this base, and RealOf casts it back to
  // File.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* RealOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int Close(sqlite3_file* f) { return RealOf(f)->pMethods->xClose(RealOf(f)); }

int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return RealOf(f)->pMethods->xRead(RealOf(f), buffer, amount, offset);
}

int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  if (const int code = Check(FaultOp::Write); code != SQLITE_OK) {
    // Torn: the front half lands, the rest does not.
    RealOf(f)->pMethods->xWrite(RealOf(f), buffer, amount / 2, offset);
    // The result of the half write is dropped; SQLite sees the planned code. For a 4096-byte page,
    // 2048 bytes are new and the rest stays as it was.
    return code;
  }
  return RealOf(f)->pMethods->xWrite(RealOf(f), buffer, amount, offset);
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  // A planned failure returns before the file is touched, so it keeps its old size.
  if (const int code = Check(FaultOp::Truncate); code != SQLITE_OK) return code;
  return RealOf(f)->pMethods->xTruncate(RealOf(f), size);
}

int Sync(sqlite3_file*, int) { return Check(FaultOp::Sync); }

int FileSize(sqlite3_file* f, sqlite3_int64* size) { return RealOf(f)->pMethods->xFileSize(RealOf(f), size); }
int Lock(sqlite3_file* f, int level) { return RealOf(f)->pMethods->xLock(RealOf(f), level); }
int Unlock(sqlite3_file* f, int level) { return RealOf(f)->pMethods->xUnlock(RealOf(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
  return RealOf(f)->pMethods->xCheckReservedLock(RealOf(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return RealOf(f)->pMethods->xFileControl(RealOf(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return RealOf(f)->pMethods->xSectorSize(RealOf(f)); }
int DeviceCharacteristics(sqlite3_file* f) {
  return RealOf(f)->pMethods->xDeviceCharacteristics(RealOf(f));
}

// Version 1: no shared memory (the store keeps a rollback journal) and no memory mapping, so
// every page goes through Write.
const sqlite3_io_methods kMethods = {
    1,     Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock,
    FileControl, SectorSize, DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  // file + 1 is the first byte after the header, which is where the extra szOsFile bytes asked for
  // in Install begin.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  // The name goes on as the very pointer SQLite gave, since its URI parameters can be looked up
  // only through that pointer.
  const int rc = Real()->xOpen(Real(), name, file->real, flags, outFlags);
  // SQLite closes a file whose methods are set, even when the open failed.
  file->base.pMethods = rc == SQLITE_OK && file->real->pMethods != nullptr ? &kMethods : nullptr;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  // On a planned failure the file stays on disk. Where SQLite commits by deleting the rollback
  // journal, this strikes at the commit itself.
  if (const int code = Check(FaultOp::Delete); code != SQLITE_OK) return code;
  return Real()->xDelete(Real(), name, syncDir);
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return Real()->xAccess(Real(), name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return Real()->xFullPathname(Real(), name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return Real()->xDlOpen(Real(), name); }
void DlError(sqlite3_vfs*, int size, char* out) { Real()->xDlError(Real(), size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return Real()->xDlSym(Real(), handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { Real()->xDlClose(Real(), handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return Real()->xRandomness(Real(), size, out); }
int Sleep(sqlite3_vfs*, int micros) { return Real()->xSleep(Real(), micros); }
int CurrentTime(sqlite3_vfs*, double* out) { return Real()->xCurrentTime(Real(), out); }
int GetLastError(sqlite3_vfs*, int size, char* out) { return Real()->xGetLastError(Real(), size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return Real()->xCurrentTimeInt64(Real(), out); }

}  // namespace

const char* FaultOpName(FaultOp op) {
  switch (op) {
    case FaultOp::Write: return "write";
    case FaultOp::Sync: return "sync";
    case FaultOp::Truncate: return "truncate";
    case FaultOp::Delete: return "delete";
  }
  return "?";
}

void FaultyVfs::Install() {
  // Static because SQLite keeps the pointer, not a copy, for as long as the file system is
  // registered.
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs v{};
    sqlite3_vfs* real = Real();
    // Version 2 is what makes SQLite look at xCurrentTimeInt64; version 3 would add the system
    // call hooks, which are not provided.
    v.iVersion = 2;
    v.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    v.mxPathname = real->mxPathname;
    v.zName = kName;
    v.xOpen = Open;
    v.xDelete = Delete;
    v.xAccess = Access;
    v.xFullPathname = FullPathname;
    v.xDlOpen = DlOpen;
    v.xDlError = DlError;
    v.xDlSym = DlSym;
    v.xDlClose = DlClose;
    v.xRandomness = Randomness;
    v.xSleep = Sleep;
    v.xCurrentTime = CurrentTime;
    v.xGetLastError = GetLastError;
    v.xCurrentTimeInt64 = CurrentTimeInt64;
    return v;
  }();
  // The 0 keeps this from becoming the default, which Real depends on. The static initializer
  // registers once however often Install is called.
  static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  if (!registered) std::abort();
}

void FaultyVfs::Reset() { S() = State{}; }
void FaultyVfs::Plan(const Fault& fault) { S().planned.push_back(fault); }

void FaultyVfs::Heal(FaultOp op) {
  auto& planned = S().planned;
  for (auto it = planned.begin(); it != planned.end();) {
    // erase returns the element after the removed one, so the iterator is stepped only when
    // nothing was erased. Faults that are not sticky stay planned.
    it = it->op == op && it->sticky ? planned.erase(it) : it + 1;
  }
}

int FaultyVfs::Calls(FaultOp op) { return S().calls[static_cast<int>(op)]; }
int FaultyVfs::Injected(FaultOp op) { return S().injected[static_cast<int>(op)]; }

int FaultyVfs::Injected() {
  int total = 0;
  for (int n : S().injected) total += n;
  return total;
}

}  // namespace tw::test
