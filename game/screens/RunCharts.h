#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Transform.h"

/// The run history's charts, drawn with the game's own UI: bars of plain images on a plot.
class RunCharts {
 public:
  /// One layer of a stacked bar chart: a value per bar, in one colour.
  struct Layer {
    std::vector<float> values;
    tw::Color color;
  };

  /// A chart under `parent`, centred at `at`, `size` in all: its title (a term) on the left of the top
  /// line and the highest value on its right, the plot below, and under it the start ("0") and
  /// the end ("20 min") of the time axis. The layers are stacked bar by bar from the bottom; the
  /// plot's height is the highest stack (at least `floor`).
  static void Bars(tw::Transform* parent, const std::string& name, tw::Vector2 at, tw::Vector2 size,
                   const std::string& titleTerm, const std::vector<Layer>& layers, size_t bars, float floor = 1);

  /// The colour of the `i`th series of a chart (they repeat after eight).
  static tw::Color SeriesColor(size_t i);

  /// The height the title line and the axis line take.
  static constexpr float kTitleHeight = 40;
  static constexpr float kAxisHeight = 30;
};
