#include "convert/convert.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

namespace vistopa {
namespace {

// The window's settings: "." as decimal separator, "," for thousands.
const NumberTextSettings kWindow{'.', ','};

constexpr double kTwoTo63 = 9223372036854775808.0;

std::string Invalid(std::string_view text) {
  std::string message = "\"";
  message.append(text).append("\" is an invalid float");
  return message;
}

std::string MessageOf(void (*call)()) {
  try {
    call();
  } catch (const ConversionError& e) {
    return e.what();
  }
  return "(no ConversionError)";
}

// The name of a table case, from its input texts, the same in every build:
// "-" reads "m", "." reads "p", any other character outside [A-Za-z0-9]
// becomes "_", and the texts are joined by "_". GoogleTest rejects a table
// whose names repeat, so two cases can never share one.
std::string CaseName(std::initializer_list<std::string_view> texts) {
  std::string name;
  for (std::string_view text : texts) {
    if (!name.empty()) name += '_';
    for (char ch : text) {
      if (ch == '-') {
        name += 'm';
      } else if (ch == '.') {
        name += 'p';
      } else if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) {
        name += ch;
      } else {
        name += '_';
      }
    }
  }
  return name;
}

// --- degrees, minutes, seconds -> decimal degrees --------------------------

struct DmsCase {
  std::string_view degrees, minutes, seconds;
  std::string_view shown;
};

class DmsToDecimalText : public ::testing::TestWithParam<DmsCase> {};

TEST_P(DmsToDecimalText, ShowsTheWindowsText) {
  const DmsCase& c = GetParam();
  EXPECT_EQ(DmsTextToDecimalText(c.degrees, c.minutes, c.seconds, kWindow), c.shown)
      << "(" << c.degrees << ", " << c.minutes << ", " << c.seconds << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DmsToDecimalText,
    ::testing::Values(DmsCase{"55", "45", "30", "55.7583333333333"},
                      DmsCase{"37", "37", "37.5", "37.6270833333333"},
                      DmsCase{"55", "45", "30.6", "55.7585"},
                      // each part is added with its own sign
                      DmsCase{"-10", "30", "0", "-9.5"}, DmsCase{"10", "-30", "0", "9.5"},
                      DmsCase{"-55", "-45", "-30", "-55.7583333333333"},
                      DmsCase{"0", "0", "1", "0.00027777777777"},
                      DmsCase{"0", "0", "0.01", "2.77777777777778E-6"},
                      DmsCase{"-0", "-0", "-0", "-0"}, DmsCase{"-0", "0", "0", "0"},
                      // infinity minus infinity is not an error
                      DmsCase{"1e400", "-1e400", "0", "Nan"},
                      // no range checks: 60 minutes and more are taken as they are
                      DmsCase{"0", "90", "0", "1.5"}),
    [](const ::testing::TestParamInfo<DmsCase>& row) {
      return CaseName({row.param.degrees, row.param.minutes, row.param.seconds});
    });

TEST(DmsToDecimal, AddsDegreesAndMinutesFirstThenSeconds) {
  // For these parts the three possible orders of the two additions give three
  // different last bits; only (47 + 20/60) + 53.81/3600 gives this one.
  EXPECT_EQ(DmsToDecimal(47, 20, 53.81), 0x1.7ac94750df8d0p+5);
  EXPECT_EQ(DmsToDecimal(55, 45, 30), 0x1.be11111111111p+5);
}

// --- decimal degrees -> degrees, minutes, seconds --------------------------

struct DecimalCase {
  std::string_view decimal;
  std::array<std::string_view, 3> shown;
};

class DecimalToDmsText : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalToDmsText, ShowsTheWindowsTexts) {
  const DecimalCase& c = GetParam();
  const std::array<std::string, 3> parts = DecimalTextToDmsText(c.decimal, kWindow);
  EXPECT_THAT(parts, ::testing::ElementsAre(c.shown[0], c.shown[1], c.shown[2])) << c.decimal;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DecimalToDmsText,
    ::testing::Values(
        DecimalCase{"55.5", {"55", "30", "0"}}, DecimalCase{"60.25", {"60", "15", "0"}},
        DecimalCase{"180", {"180", "0", "0"}},
        DecimalCase{"55.7583333333333", {"55", "45", "29.9999999998704"}},
        DecimalCase{"55.758333", {"55", "45", "29.9988000000013"}},
        DecimalCase{"37.62708333", {"37", "37", "37.4999879999922"}},
        DecimalCase{"12.3456789", {"12", "20", "44.4440399999976"}},
        // no carry into the next minute
        DecimalCase{"10.99999999", {"10", "59", "59.999963999997"}},
        DecimalCase{"45.1", {"45", "6", "5.11590769747272E-12"}},
        DecimalCase{"-9.5", {"-9", "-30", "0"}}, DecimalCase{"-180.5", {"-180", "-30", "0"}},
        // a truncated zero is a positive zero
        DecimalCase{"-0.5", {"0", "-30", "0"}}, DecimalCase{"-0.0001", {"0", "0", "-0.36"}},
        DecimalCase{"-0", {"0", "0", "-0"}}, DecimalCase{"1e-10", {"0", "0", "3.6E-7"}},
        DecimalCase{"1e15", {"1E15", "0", "0"}},
        // (v - d) * 60 - m rounded twice; a fused multiply-subtract would show
        // 2.55719999999991 here
        DecimalCase{"1.767377", {"1", "46", "2.55719999999997"}}),
    [](const ::testing::TestParamInfo<DecimalCase>& row) { return CaseName({row.param.decimal}); });

TEST(DecimalToDms, RoundsTheProductBeforeSubtractingTheMinutes) {
  const DmsParts parts = DecimalToDms(1.767377);
  EXPECT_EQ(parts.degrees, 1.0);
  EXPECT_EQ(parts.minutes, 46.0);
  EXPECT_EQ(parts.seconds, 0x1.47525460aa600p+1);  // fused: 0x1.47525460aa588p+1
}

// --- rejected texts ---------------------------------------------------------

TEST(ConverterErrors, QuoteTheFirstBadTextInArgumentOrder) {
  struct Case {
    std::string_view degrees, minutes, seconds, reported;
  };
  for (const Case& c :
       {Case{"", "", "", ""}, Case{"x", "1e", "55,5", "x"}, Case{"55", "1e", "55,5", "1e"},
        Case{"55", "45", "55,5", "55,5"}, Case{"55", " 45 ", "- 5", "- 5"}}) {
    try {
      (void)DmsTextToDecimalText(c.degrees, c.minutes, c.seconds, kWindow);
      ADD_FAILURE() << "accepted (" << c.degrees << ", " << c.minutes << ", " << c.seconds << ")";
    } catch (const ConversionError& e) {
      EXPECT_EQ(e.what(), Invalid(c.reported));
    }
  }
  EXPECT_EQ(MessageOf([] { (void)DecimalTextToDmsText("", kWindow); }), Invalid(""));
  EXPECT_EQ(MessageOf([] { (void)DecimalTextToDmsText("55,5", kWindow); }), Invalid("55,5"));
}

// --- truncation through a signed 64-bit integer -----------------------------

TEST(TruncateThroughInt64, TruncatesTowardZeroInsideTheRange) {
  struct Case {
    double in, out;
  };
  for (const Case& c :
       {Case{2.9, 2.0}, Case{-2.9, -2.0}, Case{0x1.fffffffffffffp+62, 0x1.fffffffffffffp+62},
        Case{-kTwoTo63, -kTwoTo63}, Case{0.25, 0.0}}) {
    EXPECT_EQ(TruncateThroughInt64(c.in), c.out) << c.in;
  }
  // The integer has no negative zero.
  EXPECT_FALSE(std::signbit(TruncateThroughInt64(-0.5)));
  EXPECT_FALSE(std::signbit(TruncateThroughInt64(-0.0)));
}

// A NaN, an infinity or a magnitude of 2^63 or more used to be cast to int64_t
// directly, which is undefined behaviour (and a wild value on x86). They now
// saturate, with NaN giving zero; the sanitizer build checks the cast too.
TEST(ConvertRegression, OutOfRangeTruncationWasAnUndefinedCast) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double in, out;
  };
  for (const Case& c :
       {Case{kInf, kTwoTo63}, Case{-kInf, -kTwoTo63}, Case{1e300, kTwoTo63},
        Case{-1e300, -kTwoTo63}, Case{kTwoTo63, kTwoTo63}, Case{-0x1.0000000000001p+63, -kTwoTo63},
        Case{std::numeric_limits<double>::quiet_NaN(), 0.0}}) {
    EXPECT_EQ(TruncateThroughInt64(c.in), c.out) << c.in;
  }

  const DmsParts fromNan = DecimalToDms(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(fromNan.degrees, 0.0);
  EXPECT_EQ(fromNan.minutes, 0.0);
  EXPECT_TRUE(std::isnan(fromNan.seconds));

  EXPECT_THAT(DecimalTextToDmsText("1e400", kWindow),
              ::testing::ElementsAre("9.22337203685478E18", "9.22337203685478E18", "+Inf"));
  EXPECT_THAT(DecimalTextToDmsText("-1e400", kWindow),
              ::testing::ElementsAre("-9.22337203685478E18", "-9.22337203685478E18", "-Inf"));
  EXPECT_THAT(DecimalTextToDmsText("1e300", kWindow),
              ::testing::ElementsAre("9.22337203685478E18", "9.22337203685478E18", "3.6E303"));
}

}  // namespace
}  // namespace vistopa
