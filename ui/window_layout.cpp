/*
 * Scales the main window's design layout to a screen's resolution and font, centres a window on a
 * screen, and maps a launcher's show code to a starting state. Every scaling goes through
 * MulDivRounded, which multiplies in 64 bits.
 */
#include "ui/window_layout.h"

#include <cstdint>

int MulDivRounded(int value, int numerator, int denominator) {
  const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
  const std::int64_t divisor = denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator;
  // Rounds the magnitude, then restores the sign, so halves go away from zero: 5*3/2 gives
  // (15+1)/2 = 8, and -5*3/2 gives -8.
  const std::int64_t magnitude = ((product < 0 ? -product : product) + divisor / 2) / divisor;
  return static_cast<int>((product < 0) != (denominator < 0) ? -magnitude : magnitude);
}

int ScaledFontHeight(int character_height, int pixels_per_inch) {
  return MulDivRounded(character_height, pixels_per_inch, kMainWindow.design_pixels_per_inch);
}

TWindowLayout ScaledLayout(int text_height) {
  const int design = kMainWindow.design_text_height;
  const auto scale = [&](int value) { return MulDivRounded(value, text_height, design); };
  TWindowLayout layout;
  layout.client_width = scale(kMainWindow.client_width);
  layout.client_height = scale(kMainWindow.client_height);
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const TRect& bounds = kControls[i].bounds;
    layout.controls[i] = {scale(bounds.left), scale(bounds.top), scale(bounds.width), scale(bounds.height)};
    layout.row_heights[i] = scale(kControls[i].row_height);
  }
  return layout;
}

TWindowLayout LayoutForScreen(int pixels_per_inch, int measured_text_height) {
  // The measured height is ignored here on purpose, so a substituted font cannot change the design
  // size.
  if (pixels_per_inch == kMainWindow.design_pixels_per_inch)
    return ScaledLayout(kMainWindow.design_text_height);
  return ScaledLayout(measured_text_height);
}

TPoint CenteredPosition(int screen_width, int screen_height, int window_width, int window_height) {
  const auto place = [](int screen, int window) {
    const int spare = screen - window;
    // A window as large as the screen or larger stands at the edge, 0, rather than at a negative
    // position.
    return spare <= 0 ? 0 : spare / 2;
  };
  return {place(screen_width, window_width), place(screen_height, window_height)};
}

TWindowState WindowStateOfShowCode(int show_code) {
  constexpr int kShowMaximized = 3;
  constexpr int kShowMinNoActive = 7;
  if (show_code == kShowMaximized) return TWindowState::kMaximized;
  if (show_code == kShowMinNoActive) return TWindowState::kMinimized;
  return TWindowState::kNormal;
}
