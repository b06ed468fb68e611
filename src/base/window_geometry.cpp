/*
 * Computes window rectangles by plain integer arithmetic. The usable area comes first, and the
 * placing functions take it as their limit.
 */
#include "base/window_geometry.h"

#include <algorithm>

namespace vt {

Rect usable_screen(int width, int height) {
  // The frame's title bar sits above a window's own area; the panel may sit
  // at either edge of the screen, so room is left at both.
  const int top = kWindowFrameAllowance;
  const int bottom = kDesktopPanelAllowance;
  // 1366x768 gives y 40 and height 688. Sizes stay at least 1 even for a tiny screen.
  return {0, top, std::max(width, 1), std::max(height - top - bottom, 1)};
}

Rect centred_on(const Rect& main, int width, int height, const Rect& screen) {
  Rect r{main.x + main.width / 2 - width / 2, main.y + main.height / 2 - height / 2, width,
         height};
  // Sizes are cut before the position is clamped: std::clamp needs its lower bound no higher than
  // its upper one.
  r.width = std::min(r.width, screen.width);
  r.height = std::min(r.height, screen.height);
  r.x = std::clamp(r.x, screen.x, screen.right() - r.width);
  r.y = std::clamp(r.y, screen.y, screen.bottom() - r.height);
  return r;
}

Rect clear_of(const Rect& window, const Rect& keep, const Rect& screen, int min_height, int gap) {
  // The comparisons are strict, so rectangles that only share an edge do not overlap.
  const bool covers = window.y < keep.bottom() && keep.y < window.bottom() &&
                      window.x < keep.right() && keep.x < window.right();
  if (!covers) return window;
  const int above = keep.y - gap - screen.y;
  const int below = screen.bottom() - (keep.bottom() + gap);
  Rect r = window;
  if (above >= min_height || above >= below) {
    r.height = std::max(1, std::min(window.height, above));
    // The window moves up only as far as needed and stays put if it already ends above the gap.
    r.y = std::max(screen.y, std::min(window.y, keep.y - gap - r.height));
  } else {
    r.height = std::max(1, std::min(window.height, below));
    r.y = std::min(std::max(window.y, keep.bottom() + gap), screen.bottom() - r.height);
  }
  return r;
}

}  // namespace vt
