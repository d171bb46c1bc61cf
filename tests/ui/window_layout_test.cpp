/*
 * Checks how the window layout scales with the font's measured text height and with the screen
 * resolution, the rounding in font heights and window centring, which show codes map to which
 * window state, and the consistency of the control table.
 */
#include "ui/window_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowLayoutTest, AtTheDesignTextHeightTheLayoutIsTheTable) {
  // 13 is the height the table was designed at, so every place and size comes back unchanged.
  const auto layout = ScaledLayout(13);
  EXPECT_EQ(layout.client_width, 543);
  EXPECT_EQ(layout.client_height, 430);
  EXPECT_EQ(layout.BoundsOf(TControlId::kListBox1), (TRect{248, 200, 289, 225}));
  EXPECT_EQ(layout.row_heights[static_cast<std::size_t>(TControlId::kDirectoryListBox2)], 16);
}

TEST(WindowLayoutTest, AnotherTextHeightScalesEveryPlaceAndSizeRounded) {
  const auto layout = ScaledLayout(16);
  // 543 * 16 / 13 = 668.3, 430 * 16 / 13 = 529.2
  EXPECT_EQ(layout.client_width, 668);
  EXPECT_EQ(layout.client_height, 529);
  // Button2 at 256, 8 with 193 x 57: 315.08, 9.85, 237.54, 70.15
  EXPECT_EQ(layout.BoundsOf(TControlId::kButton2), (TRect{315, 10, 238, 70}));
  EXPECT_EQ(layout.row_heights[static_cast<std::size_t>(TControlId::kListBox1)], 16);
}

TEST(WindowLayoutTest, OnlyAnotherResolutionScalesTheLayout) {
  // A substitute font that measures 15 at 96 pixels per inch keeps the table's layout; at 120 the
  // measure decides, and a measure of 13 there keeps it too.
  EXPECT_EQ(LayoutForScreen(96, 15), ScaledLayout(13));
  // At 120 pixels per inch the measured height picks the layout: 16 scales it, and 13 returns the
  // design layout.
  EXPECT_EQ(LayoutForScreen(120, 16), ScaledLayout(16));
  EXPECT_EQ(LayoutForScreen(120, 13), ScaledLayout(13));
  EXPECT_EQ(LayoutForScreen(120, 16).client_width, 668);
}

TEST(WindowLayoutTest, FontHeightFollowsTheScreensResolution) {
  const struct {
    int height;
    int pixels_per_inch;
    int scaled;
  } cases[] = {
      {11, 96, 11}, {11, 120, 14}, {11, 144, 17} /* 16.5: a half goes up */, {13, 120, 16}, {11, 72, 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(ScaledFontHeight(c.height, c.pixels_per_inch), c.scaled)
        << c.height << " at " << c.pixels_per_inch;
  }
  // Negative values round away from zero as well: −16.5 → −17.
  EXPECT_EQ(MulDivRounded(-11, 144, 96), -17);
}

TEST(WindowLayoutTest, CentredRoundedDownAndNeverOffTheScreen) {
  // (1024 − 549) / 2 = 237.5 and (768 − 459) / 2 = 154.5, both rounded down.
  EXPECT_EQ(CenteredPosition(1024, 768, 549, 459), (TPoint{237, 154}));
  // One more pixel on both the screen and the window leaves the same halves, 237.5 and 154.5.
  EXPECT_EQ(CenteredPosition(1025, 769, 550, 460), (TPoint{237, 154}));
  // A window larger than the screen would get negative offsets; these are clamped to 0.
  EXPECT_EQ(CenteredPosition(500, 400, 549, 459), (TPoint{0, 0}));
}

TEST(WindowLayoutTest, ShowRequests) {
  EXPECT_EQ(WindowStateOfShowCode(3), TWindowState::kMaximized);
  EXPECT_EQ(WindowStateOfShowCode(7), TWindowState::kMinimized);
  for (int code : {0, 1, 2, 4, 5, 6, 8, 9, 10, 11})
    EXPECT_EQ(WindowStateOfShowCode(code), TWindowState::kNormal) << code;
}

TEST(ControlTableTest, FocusGoesFirstToChangeToNewLibAndEveryControlButTheLabelsIsATabStop) {
  EXPECT_EQ(FirstInTabOrder(), TControlId::kButton2);
  // Marks each tab position as it is used, so two controls sharing a position fail the check.
  std::vector<bool> taken(kControls.size(), false);
  for (const auto& control : kControls) {
    // ControlRow must return the very row inside kControls, not a copy, so ids map one-to-one onto
    // rows.
    EXPECT_EQ(&ControlRow(control.id), &control) << control.name;
    if (control.kind == TControlKind::kLabel) {
      EXPECT_EQ(control.tab_order, kNoTabStop) << control.name;
      continue;
    }
    ASSERT_GE(control.tab_order, 0) << control.name;
    EXPECT_FALSE(taken[control.tab_order]) << control.name;
    taken[control.tab_order] = true;
  }
}

}  // namespace
