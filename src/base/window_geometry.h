// Where windows go on the screen: sizes and positions that keep a window,
// and so its buttons, on a screen of ordinary size (1366x768 and up), and
// keep one window clear of a part of another.
//
// Pure arithmetic on rectangles in screen pixels; the application measures
// the screen and the windows and applies the results.
#pragma once

namespace vt {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int bottom() const { return y + height; }
  int right() const { return x + width; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// What the window manager adds around a window (title bar and borders) and
// takes from the screen (a desktop panel): a window's own size must leave
// room for them.
inline constexpr int kWindowFrameAllowance = 40;
inline constexpr int kDesktopPanelAllowance = 40;

// The part of a screen of `width` x `height` where a window's own area
// (inside its frame) may lie.
Rect usable_screen(int width, int height);

// A window of `width` x `height` (its wish), centred on `main` (left edge at
// main's left edge plus half its width minus half the window's, likewise
// the top edge, halves rounded down), then made no larger than `screen` and
// moved the least needed to lie on it.
Rect centred_on(const Rect& main, int width, int height, const Rect& screen);

// `window` moved, and shortened if it must, so that it does not cover the
// band from `keep.y` to `keep.bottom()`: above the band when the room there
// takes at least `min_height`, else below it, else where the room is larger.
// It keeps its horizontal place; `gap` pixels stay free next to the band.
// A window that covers nothing of the band comes back unchanged.
Rect clear_of(const Rect& window, const Rect& keep, const Rect& screen, int min_height, int gap);

}  // namespace vt
