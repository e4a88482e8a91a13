/*
 * Draws a stacked bar chart from plain images and labels. Bars first adds up the layers bar by bar
 * to find the highest stack, which sets the scale, then places the title line, the plot and the
 * axis line from the top down, and last puts one rectangle per positive value into the plot. What
 * it makes hangs under one chart object and nothing is kept between calls, so new values need a
 * new chart.
 */
#include "game/screens/RunCharts.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Localization.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuild.h"

namespace {
constexpr tw::Color kPlot{0.13f, 0.12f, 0.2f, 1};
constexpr tw::Color kGrid{0.24f, 0.22f, 0.34f, 1};
constexpr tw::Color kLabel{0.82f, 0.8f, 0.9f, 1};
constexpr float kLabelFont = 24;
constexpr float kTitleFont = 28;

tw::Text* Label(tw::Transform* parent, const std::string& name, tw::Vector2 at, tw::Vector2 size, float font,
                tw::TextAnchor align, bool bold) {
  tw::GameObject* o = tw::ui::Make(name, parent, {0.5f, 0.5f}, at, size);
  tw::Text* t = tw::ui::AddText(o, "", font, align, bold ? tw::Color::White() : kLabel, bold);
  t->raycastTarget = false;
  t->wrap = false;
  return t;
}
}  // namespace

tw::Color RunCharts::SeriesColor(size_t i) {
  static constexpr tw::Color kColors[] = {
      {0.98f, 0.78f, 0.25f, 1}, {0.36f, 0.72f, 0.98f, 1}, {0.95f, 0.42f, 0.45f, 1}, {0.45f, 0.85f, 0.5f, 1},
      {0.78f, 0.52f, 0.95f, 1}, {0.98f, 0.6f, 0.3f, 1},  {0.4f, 0.88f, 0.85f, 1},  {0.85f, 0.85f, 0.85f, 1}};
  return kColors[i % (sizeof kColors / sizeof kColors[0])];
}

void RunCharts::Bars(tw::Transform* parent, const std::string& name, tw::Vector2 at, tw::Vector2 size,
                     const std::string& titleTerm, const std::vector<Layer>& layers, size_t bars, float floor) {
  tw::GameObject* chart = tw::ui::Make(name, parent, {0.5f, 0.5f}, at, size);
  tw::Transform* root = &chart->transform();
  // At least one bar, so that max_element below has an element to point to and the slot width is
  // not a division by zero.
  bars = std::max<size_t>(bars, 1);
  std::vector<float> stack(bars, 0);
  for (const Layer& l : layers) {
    for (size_t b = 0; b < bars && b < l.values.size(); ++b) stack[b] += std::max(0.0f, l.values[b]);
  }
  // With the default floor of 1, a highest stack of 0.5 fills half the plot instead of all of it,
  // and a chart without values is labelled 1.
  const float highest = std::max(floor, *std::max_element(stack.begin(), stack.end()));

  const float top = size.y / 2;
  const float plotHeight = size.y - kTitleHeight - kAxisHeight;
  Label(root, "Title", {-size.x * 0.15f, top - kTitleHeight / 2}, {size.x * 0.7f, kTitleHeight}, kTitleFont,
        tw::TextAnchor::MiddleLeft, true)
      ->SetTerm(titleTerm);
  Label(root, "Highest", {size.x * 0.36f, top - kTitleHeight / 2}, {size.x * 0.28f, kTitleHeight}, kLabelFont,
        tw::TextAnchor::MiddleRight, false)
      ->SetText(tw::Localization::Number(std::llround(highest)));

  // In a chart 250 high, top is 125 and the plot 180, so the plot's centre is 125 - 40 - 90 = -5
  // and the axis line's -5 - 90 - 15 = -110.
  const float plotY = top - kTitleHeight - plotHeight / 2;
  tw::GameObject* plot = tw::ui::Make("Plot", root, {0.5f, 0.5f}, {0, plotY}, {size.x, plotHeight});
  tw::ui::AddImage(plot, nullptr, kPlot)->raycastTarget = false;
  // Quarter lines, so a bar's height can be read against the highest value.
  for (int q = 1; q < 4; ++q) {
    tw::GameObject* line = tw::ui::Make("Grid", &plot->transform(), {0, 0}, {size.x / 2, plotHeight * q / 4.0f}, {size.x, 2});
    tw::ui::AddImage(line, nullptr, kGrid)->raycastTarget = false;
  }
  const float slot = size.x / static_cast<float>(bars);
  const float width = std::max(2.0f, slot * 0.78f);
  for (size_t b = 0; b < bars; ++b) {
    float base = 0;
    for (const Layer& l : layers) {
      const float v = b < l.values.size() ? std::max(0.0f, l.values[b]) : 0;
      // Skipped before the minimum height applies; otherwise a zero would show as a bar 2 high and
      // lift the layers above it.
      if (v <= 0) continue;
      const float h = std::max(2.0f, plotHeight * v / highest);
      // Measured from the plot's left edge: 20 bars on 570 make slots of 28.5, with the first bar
      // centred at 14.25.
      const float x = slot * (static_cast<float>(b) + 0.5f);
      tw::GameObject* bar = tw::ui::Make("Bar", &plot->transform(), {0, 0}, {x, base + h / 2}, {width, h});
      tw::ui::AddImage(bar, nullptr, l.color)->raycastTarget = false;
      base += h;
    }
  }
  const float axisY = plotY - plotHeight / 2 - kAxisHeight / 2;
  Label(root, "Start", {-size.x * 0.4f, axisY}, {size.x * 0.2f, kAxisHeight}, kLabelFont, tw::TextAnchor::MiddleLeft, false)
      ->SetText(tw::Localization::Number(0));
  // One bar is one minute, so the number of bars is also the end of the time axis.
  const long long minutes = static_cast<long long>(bars);
  Label(root, "End", {size.x * 0.35f, axisY}, {size.x * 0.3f, kAxisHeight}, kLabelFont, tw::TextAnchor::MiddleRight, false)
      ->SetLocalized([minutes] { return tw::Localization::Format("Runs_Minutes", {tw::Localization::Number(minutes)}); });
}
