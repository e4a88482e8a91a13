#include "engine/scene/Object.h"

namespace tw {
namespace {
// Objects held by other statics (the world, a scene's survivors) are destroyed at exit in an order
// no translation unit controls, and each one releases its slot as it goes; so the table is never
// destroyed at all. It lives as long as the process, and the system takes it back.
struct Table {
  std::vector<uint32_t> generations;
  std::vector<uint32_t> freeSlots;
};
Table& TheTable() {
  static Table* table = new Table();
  return *table;
}
}  // namespace

std::vector<uint32_t>& Liveness::generations() { return TheTable().generations; }

Liveness::Id Liveness::Acquire() {
  auto& gens = generations();
  auto& freeSlots = TheTable().freeSlots;
  if (!freeSlots.empty()) {
    const uint32_t slot = freeSlots.back();
    freeSlots.pop_back();
    return {slot, gens[slot]};
  }
  gens.push_back(1);
  return {static_cast<uint32_t>(gens.size() - 1), 1};
}

void Liveness::Release(Id id) {
  auto& gens = generations();
  if (id.slot >= gens.size() || gens[id.slot] != id.generation) return;
  ++gens[id.slot];
  TheTable().freeSlots.push_back(id.slot);
}

}  // namespace tw
