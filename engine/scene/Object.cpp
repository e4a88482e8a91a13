#include "engine/scene/Object.h"

namespace tw {
namespace {
std::vector<uint32_t> freeSlots;
}

std::vector<uint32_t>& Liveness::generations() {
  static std::vector<uint32_t> table;
  return table;
}

Liveness::Id Liveness::Acquire() {
  auto& gens = generations();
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
  freeSlots.push_back(id.slot);
}

}  // namespace tw
