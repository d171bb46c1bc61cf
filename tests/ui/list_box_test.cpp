/*
 * Checks TListBox as built from ListBox1's control row. Lines stay in the order added, with at
 * most one of them selected. A line past the set limit, or one the view refuses, raises
 * EOutOfResources and is not kept. Nested update brackets reach the view as one begin and one end.
 */
#include "ui/list_box.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/system_text.h"
#include "ui/out_of_resources.h"

namespace {

const TControlRow& ListRow() {
  return ControlRow(TControlId::kListBox1);
}

std::vector<std::string> LinesOf(const TListBox& list) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < list.Count(); ++i) lines.push_back(list.Line(i));
  return lines;
}

TEST(ListBoxTest, KeepsLinesInTheOrderAddedAndAtMostOneSelected) {
  TListBox list(ListRow());
  for (const char* line : {"b", "a", "c", "a"}) list.Add(line);
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"b", "a", "c", "a"}));
  EXPECT_FALSE(list.Selected().has_value());
  EXPECT_THROW(list.Line(4), std::out_of_range);

  // A new selection replaces the earlier one, and an index past the last line leaves the selection
  // as it was.
  list.Select(2);
  list.Select(1);
  EXPECT_EQ(list.Selected(), 1u);
  list.Select(4);  // past the end
  EXPECT_EQ(list.Selected(), 1u);

  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_FALSE(list.Selected().has_value());
}

TEST(ListBoxTest, ALineBeyondTheViewsLimitRaisesAndTheEarlierLinesStay) {
  TListBox list(ListRow());
  list.SetLineLimit(2);
  list.Add("one");
  list.Add("two");
  try {
    list.Add("three");
    ADD_FAILURE() << "no failure raised";
  } catch (const EOutOfResources& failure) {
    EXPECT_EQ(failure.Message(), platform::SystemTextOf("Zeile kann nicht eingefügt werden"));
    EXPECT_STREQ(failure.ClassName(), "EOutOfResources");
  }
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"one", "two"}));

  // Emptied, it takes lines again up to the limit.
  list.Clear();
  // Clear brings the count back to zero, so the limit of two lets lines in again.
  list.Add("three");
  EXPECT_EQ(LinesOf(list), std::vector<std::string>{"three"});
}

TEST(ListBoxTest, ALineTheViewRefusesIsNotKept) {
  TListBox list(ListRow());
  std::vector<std::size_t> shown;
  // Throwing from this callback makes Add give the line up and let the failure through. So index 1
  // never reaches shown and only "one" stays.
  list.OnLineAdded = [&](std::size_t index) {
    if (index == 1) throw EOutOfResources(kLineNotInserted);
    shown.push_back(index);
  };
  list.Add("one");
  EXPECT_THROW(list.Add("two"), EOutOfResources);
  EXPECT_EQ(LinesOf(list), std::vector<std::string>{"one"});
  EXPECT_EQ(shown, std::vector<std::size_t>{0});
}

// A fill is drawn once: the view hears of its outermost start and end only, and of the end also
// when a line is refused on the way.
TEST(ListBoxTest, AnUpdateIsAnnouncedOnceAndEndsAlsoWhenALineIsRefused) {
  TListBox list(ListRow());
  std::vector<std::string> heard;
  list.OnUpdateBegun = [&] { heard.push_back("begun"); };
  list.OnUpdateEnded = [&] { heard.push_back(list.Updating() ? "ended while updating" : "ended"); };
  bool refuse = true;
  list.OnLineAdded = [&](std::size_t index) {
    if (index == 2 && std::exchange(refuse, false)) throw EOutOfResources(kLineNotInserted);
    heard.push_back(list.Updating() ? "line while updating" : "line");
  };
  // Only the outer bracket announces "begun", and the inner one's end announces nothing. The first
  // attempt at "three" is refused, and the thrown failure ends the outer bracket, which reports
  // "ended" with Updating() already false. After that, std::exchange has cleared refuse, so
  // "three?" at index 2 is kept. The extra EndUpdate leaves "line" as the last entry.
  try {
    const TStringsUpdate outer(list);
    {
      const TStringsUpdate inner(list);
      list.Add("one");
    }
    list.Add("two");
    list.Add("three");
    ADD_FAILURE() << "no failure raised";
  } catch (const EOutOfResources&) {
  }
  EXPECT_EQ(heard,
            (std::vector<std::string>{"begun", "line while updating", "line while updating", "ended"}));
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"one", "two"}));
  list.Add("three?");
  list.EndUpdate();  // one too many changes nothing
  EXPECT_EQ(heard.back(), "line");
}

}  // namespace
