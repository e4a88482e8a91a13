#include "game/screens/Gallery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/runtime/Register.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIBuild.h"
#include "game/player/PlayerData.h"

namespace {

using tw::Color;
using tw::GameObject;
using tw::Transform;
using tw::Vector2;

// The page is laid out on the 1920 x 1080 canvas. Art is shown at the game's own scale (one art
// pixel is three canvas units, as in a run) so that what is judged here is what the player sees.
constexpr float kArtScale = 3;
constexpr float kMargin = 18;
constexpr float kPageWidth = 1920 - 2 * kMargin;
constexpr float kTitleHeight = 76;
constexpr float kArtBox = 144;  // the largest sprite (48 px) at the art scale
constexpr Vector2 kCell{164, 212};
constexpr Vector2 kSpacing{8, 8};
constexpr float kLabelSize = 13;
constexpr size_t kLabelChars = 19;  // what fits on one line of a cell at that size
constexpr float kTile = 16 * kArtScale;

constexpr Color kBackdrop{0.09f, 0.085f, 0.12f, 1};
constexpr Color kCellColor{0.26f, 0.25f, 0.31f, 1};
constexpr Color kLabelColor{0.86f, 0.85f, 0.9f, 1};
constexpr Color kAnimColor{1, 0.85f, 0.35f, 1};
constexpr Color kNoteColor{0.65f, 0.64f, 0.72f, 1};

// The characters' pictures are named after their kinds.
constexpr size_t kCharacters = static_cast<size_t>(PlayerKind::Last);
constexpr std::array<std::string_view, 8> kFamilies = {"Undead", "Cave",  "Jungle", "Devil",
                                                       "Field",  "Forest", "Ice",   "Sea"};

std::string_view FirstSegment(std::string_view name) { return name.substr(0, name.find('/')); }

// "Cave612/Walk/0" -> "Cave"; empty for names that are no enemy.
std::string_view FamilyOf(std::string_view name) {
  const std::string_view first = FirstSegment(name);
  for (std::string_view f : kFamilies) {
    if (first.size() > f.size() && first.starts_with(f) &&
        std::all_of(first.begin() + static_cast<std::ptrdiff_t>(f.size()), first.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
      return f;
    }
  }
  return {};
}

bool IsCharacter(std::string_view name) {
  return PlayerData::KindByName(FirstSegment(name)).has_value();
}

// Asset names have no spaces, so the label breaks them itself, after a '/' where it can.
std::string BreakName(const std::string& name) {
  std::string out, line;
  size_t start = 0;
  while (start < name.size()) {
    size_t slash = name.find('/', start);
    std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start + 1);
    start = slash == std::string::npos ? name.size() : slash + 1;
    if (!line.empty() && line.size() + part.size() > kLabelChars) {
      out += line + "\n";
      line.clear();
    }
    while (part.size() > kLabelChars) {
      out += part.substr(0, kLabelChars) + "\n";
      part.erase(0, kLabelChars);
    }
    line += part;
  }
  return out + line;
}

// One cell: a sprite, or an animation (a few animations share their name with their first frame).
struct Entry {
  std::string name;
  bool animation = false;
  bool operator<(const Entry& o) const { return name != o.name ? name < o.name : animation < o.animation; }
};

struct Section {
  std::string title;
  std::string note;
  std::vector<Entry> entries;  // in name order, a sprite before the animation of the same name
};

// Groups the atlas into the page's sections, in the order a reviewer reads them.
std::vector<Section> Sections(const std::vector<Entry>& entries) {
  std::vector<Section> out;
  out.push_back({"Characters", "Idle, Move and Sign for every character; they face right", {}});
  for (std::string_view f : kFamilies) {
    out.push_back({"Enemies: " + std::string(f), "higher numbers are tougher; enemies face left", {}});
  }
  out.push_back({"Projectiles", "normal and Ult forms; they point right", {}});
  out.push_back({"Weapon icons", "Ult icons have the gilded frame", {}});
  out.push_back({"Relic icons", "", {}});
  out.push_back({"Pickups and effects", "gems, the container and its items, relic box, arrow, blood, flames", {}});
  out.push_back({"Tiles", "three floors of eight tiles; every tile fits beside every other", {}});
  out.push_back({"Upgrade icons", "the shop's sixteen permanent upgrades", {}});
  out.push_back({"Map thumbnails", "each map's floor as the map selection shows it", {}});
  out.push_back({"Interface", "9-slice frames shown at their own size, and the window icon", {}});
  out.push_back({"Decorations", "firework rocket, bursts and sparks; neon bulbs and their eight chase states", {}});
  out.push_back({"Other", "", {}});
  auto titled = [&out](std::string_view title) {
    return static_cast<size_t>(
        std::find_if(out.begin(), out.end(), [title](const Section& s) { return s.title == title; }) - out.begin());
  };
  for (const Entry& e : entries) {
    const std::string& n = e.name;
    const std::string_view family = FamilyOf(n);
    size_t at = out.size() - 1;
    if (IsCharacter(n)) {
      at = titled("Characters");
    } else if (!family.empty()) {
      at = titled("Enemies: " + std::string(family));
    } else if (n.starts_with("Projectile/")) {
      at = titled("Projectiles");
    } else if (n.starts_with("Icon/Weapon/")) {
      at = titled("Weapon icons");
    } else if (n.starts_with("Icon/Relic/")) {
      at = titled("Relic icons");
    } else if (n.starts_with("Icon/Upgrade/")) {
      at = titled("Upgrade icons");
    } else if (n.starts_with("Thumb/")) {
      at = titled("Map thumbnails");
    } else if (n.starts_with("Tile/")) {
      at = titled("Tiles");
    } else if (n.starts_with("UI/") || n.starts_with("App/")) {
      at = titled("Interface");
    } else if (n.starts_with("Firework/") || n.starts_with("Neon/")) {
      at = titled("Decorations");
    } else if (n.starts_with("Gem/") || n.starts_with("Item/") || n.starts_with("Blood") ||
               n.starts_with("Effect/") || n == "RelicBox" || n == "Arrow") {
      at = titled("Pickups and effects");
    }
    out[at].entries.push_back(e);
  }
  std::erase_if(out, [](const Section& s) { return s.entries.empty(); });
  return out;
}

// Widest and tallest frame, in art pixels.
Vector2 LargestFrame(const tw::SpriteAnimation& a) {
  Vector2 m;
  for (const tw::Sprite* f : a.frames) {
    if (f == nullptr) continue;
    m.x = std::max(m.x, static_cast<float>(f->w));
    m.y = std::max(m.y, static_cast<float>(f->h));
  }
  return m;
}

float ScaleToFit(Vector2 px, float box) {
  const float largest = std::max({px.x, px.y, 1.0f});
  return std::clamp(std::floor(box / largest), 1.0f, kArtScale);
}

GameObject* TopLeft(const std::string& name, Transform* parent, float x, float y, Vector2 size) {
  GameObject* o = tw::ui::Make(name, parent, {0, 1}, {x, -y}, size);
  o->GetComponent<tw::RectTransform>()->pivot = {0, 1};
  return o;
}

class Builder {
 public:
  Builder(Gallery* gallery, Transform* content) : gallery_(gallery), content_(content) {}

  float height() const { return y_; }

  void Heading(const std::string& title, const std::string& note) {
    y_ += 14;
    GameObject* h = TopLeft("Heading " + title, content_, 6, y_, {kPageWidth - 12, 52});
    std::string text = "<b>" + title + "</b>";
    if (!note.empty()) text += "    <size=22><color=#a6a3b8>" + note + "</color></size>";
    tw::ui::AddText(h, text, 34, tw::TextAnchor::LowerLeft)->shadow = 2;
    y_ += 60;
  }

  // One stage's floor, tiled edge to edge in a fixed pattern, with every character and enemy
  // walking on it.
  void Floor(int stage, const std::vector<std::string>& walkers) {
    const std::string prefix = "Tile/Stage" + std::to_string(stage) + "/";
    const int cols = static_cast<int>(kPageWidth / kTile), rows = 8;
    const float w = static_cast<float>(cols) * kTile, h = static_cast<float>(rows) * kTile;
    GameObject* strip = TopLeft("Floor " + std::to_string(stage), content_, (kPageWidth - w) / 2, y_, {w, h});
    tw::ui::AddImage(strip, nullptr, kBackdrop)->raycastTarget = false;
    Transform* st = &strip->transform();
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        // Mostly plain ground, now and then a decorated tile, as a run's floor would be.
        uint32_t hsh = static_cast<uint32_t>(c) * 73856093u ^ static_cast<uint32_t>(r) * 19349663u ^
                       static_cast<uint32_t>(stage) * 83492791u;
        hsh ^= hsh >> 13;
        hsh *= 0x5bd1e995u;
        hsh ^= hsh >> 15;
        const uint32_t variant = hsh % 100 < 82 ? (hsh >> 8) % 4 : 4 + (hsh >> 8) % 4;
        GameObject* t = TopLeft("Tile", st, static_cast<float>(c) * kTile, static_cast<float>(r) * kTile, {kTile, kTile});
        tw::ui::AddImage(t, tw::Sprites::Find(prefix + std::to_string(variant)))->raycastTarget = false;
      }
    }
    // Characters on the top row, the enemies in three rows below it.
    const size_t chars = std::min<size_t>(kCharacters, walkers.size());
    for (size_t i = 0; i < walkers.size(); ++i) {
      const tw::SpriteAnimation* a = tw::Sprites::FindAnimation(walkers[i]);
      if (a == nullptr || a->frames.empty()) continue;
      const bool isChar = i < chars;
      const size_t perRow = isChar ? chars : (walkers.size() - chars + 2) / 3;
      const size_t k = isChar ? i : i - chars;
      const size_t row = isChar ? 0 : 1 + k / perRow;
      const float pitch = w / static_cast<float>(perRow);
      const float x = pitch * (static_cast<float>(k % perRow) + 0.5f);
      const float y = 48 + 96 * static_cast<float>(row);
      GameObject* f = tw::ui::Make(walkers[i], st, {0, 1}, {x, -y}, {1, 1});
      tw::Image* img = tw::ui::AddImage(f, a->frames.front());
      img->raycastTarget = false;
      gallery_->Animate(img, a, kArtScale);
    }
    y_ += h + 6;
  }

  void Cells(const std::vector<Entry>& names) {
    const int cols = static_cast<int>((kPageWidth + kSpacing.x) / (kCell.x + kSpacing.x));
    const int rows = (static_cast<int>(names.size()) + cols - 1) / cols;
    const float gridH = static_cast<float>(rows) * (kCell.y + kSpacing.y) - kSpacing.y;
    GameObject* grid = TopLeft("Cells", content_, 0, y_, {kPageWidth, gridH});
    auto* layout = grid->AddComponent<tw::GridLayoutGroup>();
    layout->cellSize = kCell;
    layout->spacing = kSpacing;
    layout->columns = cols;
    for (const Entry& e : names) Cell(&grid->transform(), e);
    y_ += gridH + 6;
  }

  void Note(const std::string& text) {
    GameObject* o = TopLeft("Note", content_, 6, y_ + 10, {kPageWidth - 12, 60});
    tw::ui::AddText(o, text, 28, tw::TextAnchor::UpperLeft, kNoteColor);
    y_ += 80;
  }

 private:
  void Cell(Transform* grid, const Entry& entry) {
    const std::string& name = entry.name;
    GameObject* cell = tw::World::Get().Create(name, grid);
    cell->AddComponent<tw::RectTransform>();
    tw::ui::AddImage(cell, nullptr, kCellColor)->raycastTarget = false;
    Transform* ct = &cell->transform();

    const tw::SpriteAnimation* anim = entry.animation ? tw::Sprites::FindAnimation(name) : nullptr;
    const tw::Sprite* sprite = anim != nullptr && !anim->frames.empty() ? anim->frames.front() : tw::Sprites::Find(name);
    if (sprite != nullptr) {
      const Vector2 px = anim != nullptr ? LargestFrame(*anim)
                                         : Vector2{static_cast<float>(sprite->w), static_cast<float>(sprite->h)};
      const float s = ScaleToFit(px, kArtBox);
      GameObject* art = tw::ui::Make("Art", ct, {0.5f, 1}, {0, -8 - kArtBox / 2},
                                     {static_cast<float>(sprite->w) * s, static_cast<float>(sprite->h) * s});
      tw::Image* img = tw::ui::AddImage(art, sprite);
      img->raycastTarget = false;
      img->type = tw::Image::Type::Simple;
      if (anim != nullptr) gallery_->Animate(img, anim, s);
    }
    std::string label = BreakName(name);
    if (anim != nullptr) {
      label += "\n<size=12>" + std::to_string(anim->frames.size()) + " frames, " +
               std::to_string(static_cast<int>(std::lround(anim->fps))) + " fps" + (anim->loop ? "" : ", once") +
               "</size>";
    }
    GameObject* l = tw::ui::Make("Label", ct, {0.5f, 0}, {0, 26}, {kCell.x - 4, 48});
    tw::Text* t = tw::ui::AddText(l, label, kLabelSize, tw::TextAnchor::MiddleCenter, anim != nullptr ? kAnimColor : kLabelColor);
    t->wrap = false;
  }

  Gallery* gallery_;
  Transform* content_;
  float y_ = 0;
};

}  // namespace

Gallery* BuildGallery() {
  GameObject* canvas = tw::ui::MakeCanvas("Canvas", 0);
  Transform* root = &canvas->transform();
  tw::ui::AddImage(tw::ui::Stretch("Backdrop", root), nullptr, kBackdrop)->raycastTarget = false;

  GameObject* view = tw::ui::Stretch("View", root);
  view->GetComponent<tw::RectTransform>()->SetOffsetMax({0, -kTitleHeight});
  tw::ui::AddImage(view, nullptr, {0, 0, 0, 0});  // catches the drags and the wheel
  auto* scroll = view->AddComponent<tw::ScrollRect>();
  GameObject* content = tw::World::Get().Create("Content", &view->transform());
  auto* crt = content->AddComponent<tw::RectTransform>();
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  crt->SetOffsetMin({kMargin, 0});
  crt->SetOffsetMax({-kMargin, 0});
  scroll->content = crt;

  auto* gallery = canvas->AddComponent<Gallery>();
  gallery->scroll = scroll;

  // Every name of the atlas, read from the same file the sprites came from.
  std::vector<Entry> names;
  size_t spriteCount = 0, animCount = 0;
  const std::string path = tw::Resources::Locate("art/sprites.json");
  if (!path.empty()) {
    if (auto text = tw::Resources::ReadFile(path)) {
      const auto doc = nlohmann::json::parse(*text, nullptr, false);
      if (doc.is_object()) {
        for (const char* group : {"sprites", "animations"}) {
          if (!doc.contains(group) || !doc[group].is_object()) continue;
          for (const auto& [name, value] : doc[group].items()) {
            const bool animation = group[0] == 'a';
            names.push_back({name, animation});
            ++(animation ? animCount : spriteCount);
          }
        }
      }
    }
  }
  std::sort(names.begin(), names.end());

  GameObject* title = TopLeft("Title", root, kMargin, 0, {kPageWidth, kTitleHeight});
  tw::ui::AddText(title,
                  "<b>Gallery</b>   <size=24>" + std::to_string(spriteCount) + " sprites, " +
                      std::to_string(animCount) +
                      " animations (names in yellow)    <color=#a6a3b8>scroll: wheel, drag, Up/Down or W/S; "
                      "Space/Right a page on, Left a page back; Escape closes</color></size>",
                  40, tw::TextAnchor::MiddleLeft)
      ->shadow = 2;

  Builder b(gallery, &content->transform());
  if (names.empty()) {
    b.Note("No atlas found (art/sprites.json below the resource folders). Build the target tw_art.");
  } else {
    std::vector<std::string> walkers;
    for (size_t k = 0; k < kCharacters; ++k) {
      walkers.push_back(std::string(PlayerData::KindName(static_cast<PlayerKind>(k))) + "/Move");
    }
    for (const Entry& e : names) {
      if (e.animation && e.name.ends_with("/Walk") && !FamilyOf(e.name).empty()) walkers.push_back(e.name);
    }
    for (int stage = 1; stage <= 3; ++stage) {
      static const char* const kFloorNames[] = {"", "the grassy moor", "the lava zone", "the snowfield"};
      b.Heading("Stage" + std::to_string(stage) + " floor", std::string(kFloorNames[stage]) +
                                                                ", with every character and enemy on it");
      b.Floor(stage, walkers);
    }
    for (const Section& s : Sections(names)) {
      b.Heading(s.title, s.note);
      b.Cells(s.entries);
    }
  }
  crt->sizeDelta.y = b.height() + 24;
  return gallery;
}

void Gallery::Animate(tw::Image* image, const tw::SpriteAnimation* animation, float scale) {
  if (image == nullptr || animation == nullptr || animation->frames.empty()) return;
  animated_.push_back({image, image->gameObject().GetComponent<tw::RectTransform>(), animation, scale});
}

void Gallery::Update() {
  using tw::Input;
  using tw::Key;
  if (Input::BackPressed()) {
    tw::SceneManager::LeaveScene();
    return;
  }
  // Cells and figures are children of this page's canvas, so they live exactly as long as it does.
  const double t = tw::Time::unscaledTime;
  for (const Animated& a : animated_) {
    const tw::Sprite* f = a.animation->FrameAt(t);
    if (f == nullptr || f == a.image->sprite) continue;
    a.image->sprite = f;
    if (a.rect != nullptr) a.rect->sizeDelta = {static_cast<float>(f->w) * a.scale, static_cast<float>(f->h) * a.scale};
  }

  tw::ScrollRect* s = scroll.Get();
  if (s == nullptr) return;
  // The scroll view can move its content only once the UI pass has measured both.
  if (!placed_ && s->content.Get() != nullptr && s->content->screenRect().h > 0) {
    placed_ = true;
    if (startOffset != 0) s->MoveContent({0, startOffset});
  }
  const float held = static_cast<float>((Input::GetKey(Key::Down) || Input::GetKey(Key::S)) -
                                        (Input::GetKey(Key::Up) || Input::GetKey(Key::W)));
  // Content moving up shows what lies further down the page.
  if (held != 0) s->MoveContent({0, held * keySpeed * tw::Time::unscaledDeltaTime});
  const tw::RectTransform* view = s->gameObject().GetComponent<tw::RectTransform>();
  const float page = view != nullptr ? std::max(100.0f, view->screenRect().h - 80) : 800;
  if (Input::GetKeyDown(Key::Space) || Input::GetKeyDown(Key::Right) || Input::GetKeyDown(Key::D)) {
    s->MoveContent({0, page});
  }
  if (Input::GetKeyDown(Key::Left) || Input::GetKeyDown(Key::A)) s->MoveContent({0, -page});
}

void RegisterGalleryScene() {
  tw::RegisterEngineComponents();
  tw::ComponentRegistry::Add<Gallery>("Gallery");
  tw::SceneManager::Register("Gallery", [] { BuildGallery(); });
}
