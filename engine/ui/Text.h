#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Graphic.h"

namespace tw {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};
NLOHMANN_JSON_SERIALIZE_ENUM(TextAnchor, {{TextAnchor::UpperLeft, "UpperLeft"},
                                          {TextAnchor::UpperCenter, "UpperCenter"},
                                          {TextAnchor::UpperRight, "UpperRight"},
                                          {TextAnchor::MiddleLeft, "MiddleLeft"},
                                          {TextAnchor::MiddleCenter, "MiddleCenter"},
                                          {TextAnchor::MiddleRight, "MiddleRight"},
                                          {TextAnchor::LowerLeft, "LowerLeft"},
                                          {TextAnchor::LowerCenter, "LowerCenter"},
                                          {TextAnchor::LowerRight, "LowerRight"}})

/// Where a backend keeps a Text's laid-out glyphs between frames. Positions are in canvas units
/// from the rectangle's top-left corner (x right, y down); texture coordinates in page pixels.
struct TextLayout {
  struct Glyph {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    int page;
    Color color;  ///< white, or a <color> tag's colour; multiplied by the text's colour
  };
  std::vector<Glyph> glyphs;
  // What the layout was made from; a change of any of these redoes it.
  std::string text;
  float fontSize = 0, width = 0, height = 0, scale = 0, lineSpacing = 0;
  bool bold = false, rich = true, wrap = true;
  TextAnchor alignment = TextAnchor::UpperLeft;
  uint64_t fontGeneration = 0;
  float usedWidth = 0, usedHeight = 0;  ///< size of the laid-out text, canvas units
  bool brokeWord = false;               ///< a word longer than the line was cut to fit
};

/// Text in its rectangle: DejaVu Sans at `fontSize` canvas units, `bold`, coloured, aligned,
/// broken at "\n" and (with `wrap`) at spaces to fit the width. With `richText`, <size=N>, <b> and
/// <color=#rrggbb> tags style parts of it.
///
/// A text can follow the language: with a localisation `term` (from its template or SetTerm) or a
/// maker (SetLocalized) it is made again whenever the language or the tables change, before the
/// next frame is laid out. SetText fixes a text that does not follow (a number, a clock).
class Text : public Graphic {
 public:
  std::string text;
  /// The localisation term the text shows; empty when the text is set directly.
  std::string term;
  float fontSize = 36;
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  bool richText = true;
  bool wrap = true;
  /// A dark copy under the text, offset by this many canvas units (0: none); keeps text readable
  /// over busy backgrounds.
  float shadow = 0;
  /// A dark rim this many canvas units wide all round the glyphs (0: none); keeps small text
  /// readable on bright floors and over other text.
  float outline = 0;
  TW_SETTINGS_WITH_BASE(Graphic, text, term, fontSize, bold, alignment, lineSpacing, richText, wrap, shadow, outline)

  /// Copied into the text the widget has: a widget with room for it (a panel's text, reserved
  /// when the panel is made) takes new text without allocating.
  void SetText(std::string_view t) {
    text.assign(t.data(), t.size());
    term.clear();
    maker_ = nullptr;
  }
  /// Shows the term's text in the current language, and again after every change of language
  /// (written into the room the term and the text already have).
  void SetTerm(std::string_view t);
  /// Shows what `make` gives (texts and numbers of the current language), made again after every
  /// change of language.
  void SetLocalized(std::function<std::string()> make);
  /// Brings a term's or a maker's text up to date with the language; the UI calls it each frame.
  void Relocalize();

  mutable TextLayout layout;  ///< owned by the drawing backend

 private:
  std::function<std::string()> maker_;
  uint64_t madeAt_ = 0;  ///< the localisation version the text was made at
};

}  // namespace tw
