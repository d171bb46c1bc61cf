#pragma once

#include <array>

// The main window as data, so that every view builds the same window from it: its controls in
// the order they are created, their places, texts, fonts and tab order, at 96 pixels per inch.

enum class TControlId {
  kLabel1,
  kLabel2,
  kButton2,
  kButton3,
  kButton4,
  kDirectoryListBox1,
  kButton5,
  kDirectoryListBox2,
  kListBox1
};

enum class TControlKind { kLabel, kButton, kDirectoryTree, kListBox };

// The label font for the two labels, the window font for every other control.
enum class TFontRole { kWindowFont, kLabelFont };

struct TRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const TRect&, const TRect&) = default;
};

inline constexpr int kNoTabStop = -1;

struct TControlRow {
  TControlId id;
  const char* name;
  TControlKind kind;
  TRect bounds;      // in the client area; a label's size follows its text
  const char* text;  // the caption of a label or button; empty for the others
  TFontRole font;
  int tab_order;   // kNoTabStop for a control that takes no keyboard focus
  int row_height;  // of a directory tree or list box; 0 for the others
};

// One row a control: id, name, kind, place (left, top, width, height), text, font, tab order,
// row height.
inline constexpr std::array<TControlRow, 9> kControls = [] {
  using enum TControlId;
  using enum TControlKind;
  using enum TFontRole;
  return std::array<TControlRow, 9>{{
      {kLabel1, "Label1", kLabel, {8, 8, 77, 16}, "FA Directory:", kLabelFont, kNoTabStop, 0},
      {kLabel2, "Label2", kLabel, {8, 200, 88, 16}, "Available Libs:", kLabelFont, kNoTabStop, 0},
      {kButton2, "Button2", kButton, {256, 8, 193, 57}, "change to new lib", kWindowFont, 0, 0},
      {kButton3, "Button3", kButton, {456, 8, 81, 185}, "Exit", kWindowFont, 1, 0},
      {kButton4, "Button4", kButton, {256, 72, 193, 57}, "Uninstall libs", kWindowFont, 2, 0},
      {kDirectoryListBox1, "DirectoryListBox1", kDirectoryTree, {96, 200, 145, 225}, "", kWindowFont, 3, 16},
      {kButton5, "Button5", kButton, {256, 136, 193, 57}, "add lib", kWindowFont, 4, 0},
      {kDirectoryListBox2, "DirectoryListBox2", kDirectoryTree, {96, 8, 145, 185}, "", kWindowFont, 5, 16},
      {kListBox1, "ListBox1", kListBox, {248, 200, 289, 225}, "", kWindowFont, 6, 13},
  }};
}();

const TControlRow& ControlRow(TControlId id);

// The control that takes the keyboard focus at the first activation.
TControlId FirstInTabOrder();

// A font by its face and its character height in pixels at 96 pixels per inch (the height
// without internal leading; the point size is the same measure in points). Regular weight, no
// italic, the default character set, in the window-text colour.
struct TFontDescription {
  const char* face;
  int character_height;
  int point_size;
};

inline constexpr TFontDescription kWindowFont{"MS Sans Serif", 11, 8};
inline constexpr TFontDescription kLabelFont{"MS Sans Serif", 13, 10};

const TFontDescription& FontOf(TFontRole role);

// The window itself: a fixed dialog frame with the close box only, the button-face colour as its
// background, placed once at its first showing in the middle of the primary screen.
struct TWindowDescription {
  const char* caption;
  int client_width;
  int client_height;
  int design_pixels_per_inch;  // the resolution the layout is given for
  int design_text_height;      // the window font's text height at that resolution
};

inline constexpr TWindowDescription kMainWindow{"Zanth's Dorvane beta1", 543, 430, 96, 13};

// The size of each of the three folder pictures of a directory tree.
inline constexpr int kFolderPictureWidth = 16;
inline constexpr int kFolderPictureHeight = 15;
