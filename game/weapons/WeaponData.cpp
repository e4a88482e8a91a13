/*
 * Answers questions about weapon kinds, such as name, icon, evolution and projectile, without
 * putting a weapon into the scene. GetPrefab turns a kind into its template by using the kind's
 * number as an index into `weaponPrefabs`, and Describe reads that template's settings into a
 * detached Weapon that is kept for later calls. The evolution lookups work on `evoList` alone,
 * which Awake fills, so they find nothing before that.
 */
#include "game/weapons/WeaponData.h"

#include <exception>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/Weapon.h"

namespace {
constexpr int kCatalogueKinds = static_cast<int>(WeaponKind::Last);

std::string KindText(WeaponKind kind) {
  // Goes through the kind's JSON form, so the log shows the same text that settings use.
  nlohmann::json j;
  to_json(j, kind);
  return j.get<std::string>();
}
}  // namespace

void WeaponData::Awake() {
  instance_.Reset(this);
  RegisterEvolutions();
}

// Both are defined here, where Weapon and Projectile are complete types, because the caches own
// such objects and deleting them needs the full type.
WeaponData::WeaponData() = default;
WeaponData::~WeaponData() = default;

void WeaponData::OnDestroy() {
  // Clears the shared instance only while it is still this object, so that one which has since
  // taken its place stays registered.
  if (instance_.Get() == this) instance_.Reset();
}

void WeaponData::SetUlt(WeaponKind ult, WeaponKind normal1, WeaponKind normal2) {
  evoList.emplace_back(ult, normal1, normal2);
}
void WeaponData::SetUlt(WeaponKind ult, RelicKind relic) { evoList.emplace_back(ult, relic); }
void WeaponData::SetUlt(WeaponKind ult, WeaponKind normal1, WeaponKind normal2, RelicKind relic) {
  evoList.emplace_back(ult, normal1, normal2, relic);
}

void WeaponData::RegisterEvolutions() {
  using K = WeaponKind;
  using R = RelicKind;
  // Cleared first, so registering again does not double the recipes. Those with two weapons fuse
  // them into another kind, as Sickle and Scythe into ButterflyBlade; those with a relic name no
  // source weapon, and the kind itself takes the Ult form.
  evoList.clear();
  SetUlt(K::ButterflyBlade, K::Sickle, K::Scythe);
  SetUlt(K::GoldenStar, K::WoodenCross, K::XCross);
  SetUlt(K::Whip, R::Vampiric);
  SetUlt(K::Dagger, R::ProjectileNumber);
  SetUlt(K::Eyes, R::Critical);
  SetUlt(K::CircleLightning, R::Armor);
  SetUlt(K::FireBoomerang, R::Damage);
  SetUlt(K::Lightning, R::Heal);
  SetUlt(K::MusicNote, R::CoolAdjust);
  SetUlt(K::ReflectingSpear, R::ProjectileSpeed);
  SetUlt(K::Tornado, R::Speed);
  SetUlt(K::Bomb, R::ProjectileSize);
}

// --- templates ---

namespace {

/// The settings of the first component of a template that is a T, read into a T that is never
/// attached, awoken or started; null when it has none. Faults in the settings are reported when
/// the object itself is made.
template <class T>
std::unique_ptr<T> ReadValues(const tw::Template& t) {
  const auto components = t.json.find("components");
  if (components == t.json.end() || !components->is_array()) return nullptr;
  for (const tw::Json& c : *components) {
    if (!c.is_object()) continue;
    tw::ComponentRegistry::Factory factory = nullptr;
    // A component of an unregistered type is skipped, and the search goes on with the next one.
    if (tw::ComponentRegistry::Find(c.value("type", std::string()), &factory) == nullptr) continue;
    std::unique_ptr<tw::Component> made = factory();
    auto* values = dynamic_cast<T*>(made.get());
    if (values == nullptr) continue;
    // A copy, because `type` selects the component and is no setting of it, while the template
    // itself must keep it.
    tw::Json settings = c;
    settings.erase("type");
    tw::SettingsReader reader(settings, t.file + ": " + c.value("type", std::string()));
    tw::SettingsReader::Guard guard(&reader);
    try {
      // When reading throws, the component is still returned, with what it had read so far and its
      // defaults for the rest.
      values->ReadSettings(reader);
    } catch (const std::exception&) {
    }
    // `values` points to the object `made` owns; letting go of it first keeps it from being
    // deleted twice.
    made.release();
    return std::unique_ptr<T>(values);
  }
  return nullptr;
}

}  // namespace

const Weapon* WeaponData::Describe(const tw::Template* weaponPrefab) const {
  if (weaponPrefab == nullptr) return nullptr;
  // A null result is kept too, so a template without a Weapon is searched only once. Callers share
  // the one object per template and must not delete it.
  if (auto it = described_.find(weaponPrefab); it != described_.end()) return it->second.get();
  return described_.emplace(weaponPrefab, ReadValues<Weapon>(*weaponPrefab)).first->second.get();
}

const Projectile* WeaponData::DescribeShot(const Weapon& weapon, bool ult) const {
  const tw::Template* t = (ult ? weapon.ultProjectilePrefab : weapon.normalProjectilePrefab).Get();
  if (t == nullptr) return nullptr;
  // Kept by projectile template, so weapons that share a template share the entry.
  if (auto it = shots_.find(t); it != shots_.end()) return it->second.get();
  return shots_.emplace(t, ReadValues<Projectile>(*t)).first->second.get();
}

const tw::Template* WeaponData::GetPrefab(WeaponKind kind) const {
  const int k = static_cast<int>(kind);
  if (k < 0) return nullptr;
  // A list shorter than the kind's number counts as a missing template, not as an error in the
  // index.
  const tw::Template* t = k < static_cast<int>(weaponPrefabs.size()) ? weaponPrefabs[static_cast<size_t>(k)].Get()
                                                                      : nullptr;
  if (t == nullptr && k < kCatalogueKinds) {
    // Sized on the first miss to hold each catalogue kind; the check on `k` above keeps the index
    // inside it. The flag limits the log to one message per kind, however often the kind is asked
    // for.
    if (reportedMissing_.size() < static_cast<size_t>(kCatalogueKinds)) reportedMissing_.resize(kCatalogueKinds);
    if (!reportedMissing_[static_cast<size_t>(k)]) {
      reportedMissing_[static_cast<size_t>(k)] = true;
      // A name in the message means the entry is there but matches no template; without one, the
      // entry is absent or blank.
      const std::string name = k < static_cast<int>(weaponPrefabs.size()) ? weaponPrefabs[static_cast<size_t>(k)].name
                                                                          : std::string();
      tw::LogError("WeaponData: no weapon template for " + KindText(kind) +
                   (name.empty() ? std::string() : " (\"" + name + "\" finds none)"));
    }
  }
  return t;
}

const Weapon* WeaponData::DescribeKind(WeaponKind kind) const { return Describe(GetPrefab(kind)); }

WeaponKind WeaponData::KindOf(const tw::Template* weaponPrefab) const {
  const Weapon* w = Describe(weaponPrefab);
  if (w == nullptr) return WeaponKind::Nothing;
  // A kind given in the template wins over its place in the catalogue.
  if (w->kind != WeaponKind::Nothing) return w->kind;
  // Behaviours that set their kind themselves may leave it out of the template; the catalogue's
  // order says which kind the entry is.
  for (size_t i = 0; i < weaponPrefabs.size(); ++i) {
    if (weaponPrefabs[i].Get() == weaponPrefab) return static_cast<WeaponKind>(i);
  }
  return WeaponKind::Nothing;
}

// --- lookups ---

std::string WeaponData::GetCode(WeaponKind kind) const {
  // Needed for the dereference below as well: KindOf gives Nothing for a template without a
  // Weapon, where Describe is null, so a match with a real kind means there is one.
  if (kind == WeaponKind::Nothing) return {};
  for (const tw::TemplateRef& ref : weaponPrefabs) {
    const tw::Template* t = ref.Get();
    if (t != nullptr && KindOf(t) == kind) return Describe(t)->weaponName;
  }
  return {};
}

std::string WeaponData::GetNameCode(WeaponKind kind, bool isUlt) const {
  const std::string code = GetCode(kind);
  // A fused kind has just one form, so `isUlt` adds nothing to its key. For another kind with the
  // code "Whip", the Ult key is "Weapon_WhipUlt_Name".
  if (IsUlt(kind)) return "Weapon_" + code + "_Name";
  return "Weapon_" + code + (isUlt ? "Ult" : "") + "_Name";
}

std::string WeaponData::GetName(WeaponKind kind, bool isUlt) const {
  return tw::Localization::Get("Weapon_" + GetCode(kind) + (isUlt ? "Ult" : "") + "_Name");
}

bool WeaponData::IsUlt(WeaponKind kind) const {
  for (const Evolution& e : evoList) {
    // Only recipes of two weapons count; a kind that evolves by a relic alone is not an Ult kind
    // here, since its normal form exists too.
    if (e.ult == kind && e.normal1 != WeaponKind::Nothing && e.normal2 != WeaponKind::Nothing) return true;
  }
  return false;
}

bool WeaponData::UltOf(WeaponKind normal, WeaponKind ult) const {
  // Recipes without source weapons hold Nothing in those places, so asking for Nothing would
  // otherwise match them.
  if (normal == WeaponKind::Nothing) return false;
  for (const Evolution& e : evoList) {
    if (e.ult == ult && (e.normal1 == normal || e.normal2 == normal)) return true;
  }
  return false;
}

const WeaponData::Evolution* WeaponData::GetEvolution(WeaponKind kind) const {
  for (const Evolution& e : evoList) {
    // Points into `evoList`; registering the evolutions again clears the list and leaves the
    // pointer invalid.
    if (e.ult == kind) return &e;
  }
  return nullptr;
}

std::string WeaponData::GetUltDescription(WeaponKind kind) const {
  const Weapon* w = DescribeKind(kind);
  return w != nullptr ? w->ultDescription : std::string();
}

const tw::Sprite* WeaponData::GetIcon(WeaponKind kind, bool upgraded) const {
  const Weapon* w = DescribeKind(kind);
  if (w == nullptr) return nullptr;
  // A fused kind shows its plain icon even when `upgraded` is set, as it has no second form.
  return !upgraded || IsUlt(kind) ? w->weaponIcon : w->weaponIconUpgraded;
}
