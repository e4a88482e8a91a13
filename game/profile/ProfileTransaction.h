#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// Profile writes that reach the preference store together or not at all. Each write is pending
/// until `Commit`, which saves all of them in the store's single save transaction. When that save
/// fails, every entry written through this transaction is put back as it was, so what the game
/// shows never runs ahead of what is on disk. A transaction dropped without `Commit` puts its
/// entries back too (a purchase that changed its mind half-way leaves nothing behind).
///
/// Used for every exchange of gold for something: the gold and what it bought are one save.
class ProfileTransaction {
 public:
  ProfileTransaction() = default;
  ~ProfileTransaction();
  ProfileTransaction(const ProfileTransaction&) = delete;
  ProfileTransaction& operator=(const ProfileTransaction&) = delete;

  /// A pending int write; the entry's current value is remembered the first time it is written.
  void SetInt(std::string_view key, int32_t value);
  /// Saves every pending write in one transaction. True when they are durable; false (with the
  /// entries put back) when the save failed. A transaction commits once.
  bool Commit();

 private:
  struct Before {
    std::string key;
    bool present = false;
    int32_t value = 0;
  };
  void RollBack();

  std::vector<Before> before_;
  bool finished_ = false;
};
