#pragma once

#include <array>

#include "ui/control_table.h"

// Places and sizes of the window's parts for one screen, in the order of the control table.
struct TWindowLayout {
  int client_width = 0;
  int client_height = 0;
  std::array<TRect, kControls.size()> controls{};
  std::array<int, kControls.size()> row_heights{};

  const TRect& BoundsOf(TControlId id) const { return controls[static_cast<std::size_t>(id)]; }

  friend bool operator==(const TWindowLayout&, const TWindowLayout&) = default;
};

// value * numerator / denominator, rounded to the nearest whole number, halves away from zero.
// The denominator is never 0.
int MulDivRounded(int value, int numerator, int denominator);

// A font's character height on a screen of the given resolution.
int ScaledFontHeight(int character_height, int pixels_per_inch);

// The layout for a screen on which the window font, at the height ScaledFontHeight gives, has the
// given text height: every position and size and the client area multiplied by
// (text height / 13), each rounded. At a text height of 13 it is the layout of the table.
TWindowLayout ScaledLayout(int text_height);

// The layout for a screen of the given resolution, on which the window font, at the height
// ScaledFontHeight gives, measures the given text height. At the design resolution it is the
// table's layout whatever the font measures, so that a substitute for a missing design font
// keeps the window at its size; at any other resolution it is ScaledLayout of the measure.
TWindowLayout LayoutForScreen(int pixels_per_inch, int measured_text_height);

struct TPoint {
  int left = 0;
  int top = 0;

  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Where a window of the given outer size stands centred on a screen: half the spare room on each
// axis, rounded down, and never left of or above the screen's edge.
TPoint CenteredPosition(int screen_width, int screen_height, int window_width, int window_height);

enum class TWindowState { kNormal, kMaximized, kMinimized };

// The state the main window starts in for the launcher's show request (a Windows SW_ code):
// maximized for 3, minimized for 7 (minimized without activation), normal for every other code,
// a plain minimized request (2) included.
TWindowState WindowStateOfShowCode(int show_code);
