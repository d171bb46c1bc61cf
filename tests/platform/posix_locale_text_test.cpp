// The POSIX texts under a named locale, whatever locale the tests run in.
#include "platform/posix/locale_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::LetterCase;
using platform::posix::LocaleText;

// Builds its own locale with only the character type and collation categories, so the results do
// not depend on the locale the test process happens to run in.
class LocaleTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    locale_ = ::newlocale(LC_CTYPE_MASK | LC_COLLATE_MASK, "C.UTF-8", nullptr);
    // A system without C.UTF-8 skips the test rather than failing it; `TearDown` still runs, which
    // is why it checks for null.
    if (locale_ == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  }
  void TearDown() override {
    if (locale_ != nullptr) ::freelocale(locale_);
  }

  // A fresh `LocaleText` on each call, built from the fixture's locale, which `TearDown` frees
  // once the test ends.
  LocaleText Text() const { return LocaleText(locale_); }

  locale_t locale_ = nullptr;
};

TEST_F(LocaleTextTest, IgnoringCaseFoldsEveryLetterOfTheLocale) {
  EXPECT_EQ(Text().Compare("Émile", "émile", LetterCase::kIgnored), 0);
  EXPECT_EQ(Text().Compare("ÄRGER", "ärger", LetterCase::kIgnored), 0);
  EXPECT_NE(Text().Compare("Émile", "émile", LetterCase::kSignificant), 0);
}

// "\xff" cannot occur in valid UTF-8. Such a text sorts after every valid one, and two invalid
// texts are ordered by their bytes. Ignoring case still folds the ASCII letters around the stray
// byte.
TEST_F(LocaleTextTest, TextsNotValidInTheLocaleSortAfterValidOnesAndCompareByTheirBytes) {
  EXPECT_GT(Text().Compare("a\xff", "zzz", LetterCase::kIgnored), 0);
  EXPECT_LT(Text().Compare("zzz", "a\xff", LetterCase::kIgnored), 0);
  EXPECT_EQ(Text().Compare("A\xff", "a\xff", LetterCase::kIgnored), 0);
  EXPECT_NE(Text().Compare("A\xff", "a\xff", LetterCase::kSignificant), 0);
  EXPECT_LT(Text().Compare("a\xfe", "a\xff", LetterCase::kIgnored), 0);
}

TEST_F(LocaleTextTest, LowerCaseKeepsStrayBytesAndGoesOnAfterThem) {
  EXPECT_EQ(Text().LowerCase("ÄÖÜ Straße"), "äöü straße");
  EXPECT_EQ(Text().LowerCase("\xff"
                             "ABC"),
            "\xff"
            "abc");
  // The rest of a name whose first byte was cut off: the stray byte stays, "Ö" after it is read.
  EXPECT_EQ(Text().LowerCase("\x84\xc3\x96X"), "\x84\xc3\xb6x");
}

TEST_F(LocaleTextTest, SortKeysOrderAsCompareDoes) {
  const char* texts[] = {"Émile", "émile", "Ärger", "ärger", "Zebra",
                         "apfel", "a\xff", "A\xff", "",      "straße"};
  // `Compare` may return any magnitude, so both results are reduced to -1, 0 or 1 before they are
  // compared.
  const auto sign = [](int value) { return (value > 0) - (value < 0); };
  // Every ordered pair, a text with itself included, is checked under both letter cases. A byte
  // comparison of two sort keys must agree in sign with `Compare`.
  for (const auto letter_case : {LetterCase::kSignificant, LetterCase::kIgnored}) {
    for (const char* a : texts) {
      for (const char* b : texts) {
        EXPECT_EQ(sign(Text().SortKey(a, letter_case).compare(Text().SortKey(b, letter_case))),
                  sign(Text().Compare(a, b, letter_case)))
            << a << " / " << b;
      }
    }
  }
}

}  // namespace
