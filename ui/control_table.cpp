/*
 * Looks up the control table: a row by its id, the first control in tab order, and a font by its
 * role.
 */
#include "ui/control_table.h"

#include <algorithm>

const TControlRow& ControlRow(TControlId id) {
  // The rows stand in the enum's order, so an id's value is its row's index.
  return kControls[static_cast<std::size_t>(id)];
}

TControlId FirstInTabOrder() {
  const auto first =
      std::find_if(kControls.begin(), kControls.end(), [](const auto& c) { return c.tab_order == 0; });
  return first->id;
}

const TFontDescription& FontOf(TFontRole role) {
  return role == TFontRole::kLabelFont ? kLabelFont : kWindowFont;
}
