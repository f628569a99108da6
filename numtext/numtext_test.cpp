#include "numtext/numtext.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/header_examples.h"

namespace vistopa {
namespace {

constexpr NumberTextSettings kDefault{'.', ','};

// Same double, sign of zero included.
::testing::AssertionResult SameDouble(double expected, double actual) {
  if (std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(actual) ||
      (std::isnan(expected) && std::isnan(actual))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "expected " << std::hexfloat << expected << ", got "
                                       << actual << std::defaultfloat << " (" << actual << ")";
}

std::string InvalidFloat(std::string_view text) {
  std::string message = "\"";
  message.append(text);
  message.append("\" is an invalid float");
  return message;
}

// Parses, expecting a rejection; returns the message, or nothing when the
// text was accepted.
std::optional<std::string> RejectionOf(std::string_view text, const NumberTextSettings& settings) {
  try {
    (void)TextToNumber(text, settings);
  } catch (const ConversionError& e) {
    return e.message();
  }
  return std::nullopt;
}

// 1.0 multiplied by 10.0 n times, one rounding per step.
double LoopPowerOfTen(int n) {
  double t = 1.0;
  for (int i = 0; i < n; ++i) t = t * 10.0;
  return t;
}

// ---------------------------------------------------------------------------
// The worked examples of numtext.h, in the same order. Each row renders to
// the line it has in the header, and the header block must be exactly these
// lines.

struct Example {
  enum class Kind { kParseSection, kFormatSection, kParse, kReject, kFormat } kind;
  NumberTextSettings settings{};
  std::string text;    // input text (parse) or expected text (format)
  double value = 0.0;  // expected value (parse) or input value (format)
  std::string line;    // as written in the header
};

std::string Quoted(char c) { return std::string("'") + c + "'"; }

Example ParseSection(NumberTextSettings s) {
  return {Example::Kind::kParseSection, s, "", 0.0,
          "TextToNumber(text, {" + Quoted(s.decimalSeparator) + ", " + Quoted(s.thousandSeparator) +
              "}):"};
}
Example FormatSection(NumberTextSettings s) {
  return {Example::Kind::kFormatSection, s, "", 0.0,
          "NumberToText(value, {" + Quoted(s.decimalSeparator) + ", " +
              Quoted(s.thousandSeparator) + "}):"};
}

#define PARSES(text, value) \
  Example { Example::Kind::kParse, {}, text, value, std::string(#text) + " -> " + #value }
#define REJECTS(text) \
  Example { Example::Kind::kReject, {}, text, 0.0, std::string(#text) + " -> ConversionError" }
#define SHOWS(value, text) \
  Example { Example::Kind::kFormat, {}, text, value, std::string(#value) + " -> " + #text }

std::vector<Example> HeaderExamples() {
  return {
      ParseSection({'.', ','}),
      PARSES("  55 ", 55.0),
      PARSES("55.", 55.0),
      PARSES(".5", 0.5),
      PARSES("+5", 5.0),
      PARSES("1e3", 1000.0),
      PARSES("1E+03", 1000.0),
      PARSES("2.5e-3", 0.0025),
      PARSES("-0", -0.0),
      PARSES("1e400", INFINITY),
      PARSES("-1e400", -INFINITY),
      PARSES("1e-400", 0.0),
      PARSES("0e615", 0.0),
      PARSES("-0.0e99999", -0.0),
      PARSES("45.1", 45.1),
      REJECTS(""),
      REJECTS("."),
      REJECTS("+"),
      REJECTS("e5"),
      REJECTS("1e"),
      REJECTS("1e+"),
      REJECTS("e3"),
      REJECTS("1.5.3"),
      REJECTS("- 5"),
      REJECTS("1 000"),
      REJECTS("0x10"),
      REJECTS("inf"),
      REJECTS("NaN"),
      REJECTS("55,5"),
      ParseSection({'.', '.'}),
      PARSES("55.5", 55.5),
      REJECTS("1.5.3"),
      ParseSection({'.', ' '}),
      REJECTS("55,5"),
      REJECTS(" 55"),
      PARSES("55", 55.0),
      ParseSection({',', ' '}),
      PARSES("55,5", 55.5),
      PARSES("-1,5e3", -1500.0),
      REJECTS("55.5"),
      REJECTS("1,5,3"),
      FormatSection({'.', ','}),
      SHOWS(0.0, "0"),
      SHOWS(-0.0, "-0"),
      SHOWS(45.0, "45"),
      SHOWS(1234.5, "1234.5"),
      SHOWS(55.0 + 45.0 / 60.0 + 30.0 / 3600.0, "55.7583333333333"),
      SHOWS(2.0 / 3.0, "0.66666666666666"),
      SHOWS(1.0 / 3600.0, "0.00027777777777"),
      SHOWS(0.1 + 0.2, "0.3"),
      SHOWS(0.1999999999999999, "0.2"),
      SHOWS(99999.99999999999, "100000"),
      SHOWS(1.492870807932925, "1.49287080793293"),
      SHOWS(1.099999999999995, "1.1"),
      SHOWS(1.0E-5, "0.00001"),
      SHOWS(9.99999E-6, "9.99999E-6"),
      SHOWS(1.5E-5, "0.000015"),
      SHOWS(-1.5E-7, "-1.5E-7"),
      SHOWS(0x1p-48, "3.5527136788005E-15"),
      SHOWS(123456789012345.0, "123456789012345"),
      SHOWS(-123456789012345.0, "-1.23456789012345E14"),
      SHOWS(-12345678901234.0, "-12345678901234"),
      SHOWS(1E15, "1E15"),
      SHOWS(1234567890123456.0, "1.23456789012346E15"),
      SHOWS(1E20, "1E20"),
      SHOWS(DBL_MAX, "1.79769313486232E308"),
      SHOWS(DBL_TRUE_MIN, "4.94065645841247E-324"),
      SHOWS(NAN, "Nan"),
      SHOWS(INFINITY, "+Inf"),
      SHOWS(-INFINITY, "-Inf"),
      FormatSection({',', ' '}),
      SHOWS(2.5, "2,5"),
      SHOWS(-1.5E-7, "-1,5E-7"),
      SHOWS(1E20, "1E20"),
  };
}

#undef PARSES
#undef REJECTS
#undef SHOWS

TEST(WorkedExamples, EveryExampleHolds) {
  NumberTextSettings settings;
  for (const Example& e : HeaderExamples()) {
    SCOPED_TRACE(e.line);
    switch (e.kind) {
      case Example::Kind::kParseSection:
      case Example::Kind::kFormatSection:
        settings = e.settings;
        break;
      case Example::Kind::kParse:
        EXPECT_TRUE(SameDouble(e.value, TextToNumber(e.text, settings)));
        break;
      case Example::Kind::kReject:
        EXPECT_EQ(RejectionOf(e.text, settings), InvalidFloat(e.text));
        break;
      case Example::Kind::kFormat:
        EXPECT_EQ(NumberToText(e.value, settings), e.text);
        break;
    }
  }
}

TEST(WorkedExamples, HeaderListsExactlyTheTestedExamples) {
  std::vector<std::string> tested;
  for (const Example& e : HeaderExamples())
    tested.push_back(test_examples::NormalisedExample(e.line));
  EXPECT_EQ(test_examples::DocumentedExamples(VISTOPA_NUMTEXT_HEADER), tested);
}

// ---------------------------------------------------------------------------
// Text to number

TEST(TextToNumber, LengthLimitOf255AppliesAfterTrimming) {
  const std::string ones255(255, '1');
  const std::string ones256(256, '1');
  // m := m x 10.0, then m := m + 1, 255 times, each step rounded.
  double expected = 0.0;
  for (int i = 0; i < 255; ++i) {
    expected = expected * 10.0;
    expected = expected + 1.0;
  }
  EXPECT_TRUE(SameDouble(expected, TextToNumber(ones255, kDefault)));
  EXPECT_TRUE(SameDouble(expected, TextToNumber("  \t" + ones255 + " \r\n", kDefault)));
  EXPECT_EQ(RejectionOf(ones256, kDefault), InvalidFloat(ones256));
  EXPECT_EQ(RejectionOf("-" + ones255, kDefault), InvalidFloat("-" + ones255));
  double expected254 = 0.0;
  for (int i = 0; i < 254; ++i) {
    expected254 = expected254 * 10.0;
    expected254 = expected254 + 1.0;
  }
  EXPECT_TRUE(SameDouble(-expected254, TextToNumber("-" + std::string(254, '1'), kDefault)));
  // Blanks never count, however many there are.
  const std::string padded = std::string(1 << 20, ' ') + "5" + std::string(1 << 20, '\0');
  EXPECT_TRUE(SameDouble(5.0, TextToNumber(padded, kDefault)));
}

// Powers of ten are 1.0 multiplied by 10.0 n times; past 10^22 they are not
// the correctly rounded powers, and past 10^306 the scaling runs in two steps.
TEST(TextToNumber, PowersOfTenAreRepeatedProducts) {
  int differFromCorrectRounding = 0;
  for (int n = 0; n <= 330; ++n) {
    SCOPED_TRACE(n);
    const double up = TextToNumber("1e" + std::to_string(n), kDefault);
    const double down = TextToNumber("1e-" + std::to_string(n), kDefault);
    const double expectedUp =
        n > 306 ? LoopPowerOfTen(306) * LoopPowerOfTen(n - 306) : LoopPowerOfTen(n);
    const double expectedDown =
        n > 306 ? 1.0 / LoopPowerOfTen(306) / LoopPowerOfTen(n - 306) : 1.0 / LoopPowerOfTen(n);
    EXPECT_TRUE(SameDouble(expectedUp, up));
    EXPECT_TRUE(SameDouble(expectedDown, down));
    if (up != std::strtod(("1e" + std::to_string(n)).c_str(), nullptr)) ++differFromCorrectRounding;
  }
  // The rule is not a correctly rounded conversion in disguise.
  EXPECT_GT(differFromCorrectRounding, 0);
}

// Exponents far beyond any int (up to the 253 digits that fit in 255 bytes)
// give the limit value and take no time: the power loops stop at infinity.
TEST(TextToNumber, ExponentsOfManyDigits) {
  const std::string nines(253, '9');
  const struct {
    std::string text;
    double expected;
  } cases[] = {
      {"1e" + nines, INFINITY},
      {"1e-" + std::string(252, '9'), 0.0},
      {"-1e-" + std::string(251, '9'), -0.0},
      {"-1e" + std::string(252, '9'), -INFINITY},
      {"1e2147483648", INFINITY},
      {"1e-2147483648", 0.0},
      {"1e9223372036854775808", INFINITY},
      {"-1e18446744073709551616", -INFINITY},
      {"1e-" + std::string(240, '9'), 0.0},
      {"1e" + std::string(240, '0') + "5", 1e5},
      {"2.5e-" + std::string(240, '0') + "3", 0.0025},
      {"0e" + nines, 0.0},
      {"-0e" + std::string(252, '9'), -0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_TRUE(SameDouble(c.expected, TextToNumber(c.text, kDefault)));
  }
  // An exponent longer than the length limit is simply too long.
  const std::string hundredThousand = "1e" + std::string(100000, '7');
  EXPECT_EQ(RejectionOf(hundredThousand, kDefault), InvalidFloat(hundredThousand));
}

// Read literally, a zero mantissa is still scaled, and once the power of ten
// overflows that is 0 x infinity: "0e615" came out as NaN.
TEST(TextToNumberRegression, ZeroMantissaWithHugeExponentIsZeroNotNan) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"0e614", 0.0},     {"0e615", 0.0},     {"-0e615", -0.0},
      {"0.000e700", 0.0}, {"+00e99999", 0.0}, {"-.0E+1000", -0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(SameDouble(c.expected, TextToNumber(c.text, kDefault)));
    EXPECT_EQ(NumberToText(TextToNumber(c.text, kDefault), kDefault),
              std::signbit(c.expected) ? "-0" : "0");
  }
}

TEST(TextToNumber, MessageQuotesTheTextExactlyAsPassed) {
  const struct {
    std::string text;
    NumberTextSettings settings;
  } cases[] = {
      {"", kDefault},
      {"   ", kDefault},
      {" 55,5 ", kDefault},  // untrimmed
      {"1,5x", {',', ' '}},  // not the text after replacement
      {"\"quoted\"", kDefault},
      {"\xD0\x9F\xD1\x80\xD0\xB8", kDefault},  // UTF-8 letters
      {std::string("a\0b", 3), kDefault},      // the message goes on past a NUL byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RejectionOf(c.text, c.settings), InvalidFloat(c.text));
  }
  // ConversionError is a std::runtime_error carrying just that message.
  try {
    (void)TextToNumber("55,5", kDefault);
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "\"55,5\" is an invalid float");
  }
}

TEST(TextToNumber, SettingsDecideWhatIsAccepted) {
  const NumberTextSettings comma{',', ' '};
  const NumberTextSettings blankDecimal{' ', ','};
  const NumberTextSettings sameSeparators{',', ','};
  const struct {
    std::string text;
    NumberTextSettings settings;
    std::optional<double> expected;  // nothing: rejected
  } cases[] = {
      // Step order: a thousand separator anywhere rejects, trimming or not.
      {"55,5", kDefault, std::nullopt},
      {"55 ", {'.', ' '}, std::nullopt},
      {"\t55", {'.', ' '}, 55.0},
      // A decimal separator other than "." forbids "." and stands for it once.
      {"  -55,5e1  ", {',', '.'}, -555.0},
      {"55.5", comma, std::nullopt},
      {",5", comma, 0.5},
      {"5,", comma, 5.0},
      {"5,,", comma, std::nullopt},
      // Equal separators: the grouping check is skipped.
      {"1,25", sameSeparators, 1.25},
      {"1,2,5", sameSeparators, std::nullopt},
      // A blank decimal separator is replaced before trimming, so it stays.
      {" 5", blankDecimal, 0.5},
      {"5 ", blankDecimal, 5.0},
      {"  5", blankDecimal, std::nullopt},
      {"\t 5", blankDecimal, 0.5},
      {std::string("\0\0 7 \0", 6), kDefault, 7.0},
      {"\t5 ", blankDecimal, 5.0},
  };
  // An inner NUL byte is just another bad byte.
  EXPECT_THROW((void)TextToNumber(std::string("7\0"
                                              "8",
                                              3),
                                  kDefault),
               ConversionError);
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" with '" + c.settings.decimalSeparator + "' '" +
                 c.settings.thousandSeparator + "'");
    if (c.expected) {
      EXPECT_TRUE(SameDouble(*c.expected, TextToNumber(c.text, c.settings)));
    } else {
      EXPECT_EQ(RejectionOf(c.text, c.settings), InvalidFloat(c.text));
    }
  }
}

// ---------------------------------------------------------------------------
// Number to text

// Read literally, the fraction walk multiplies an x of exactly 1.0 by 10 as
// it stands, making a digit of 10 that carries into the 1 just written:
// 1.099999999999995 showed as "1.2" while both its neighbours show 1.1 or
// 1.09999999999999.
TEST(NumberToTextRegression, ExactOneInFractionWalkDoesNotCarryIntoPreviousDigit) {
  const double v = 1.099999999999995;
  EXPECT_TRUE(SameDouble(v, TextToNumber("1.099999999999995", kDefault)));
  EXPECT_EQ(NumberToText(std::nextafter(v, 0.0), kDefault), "1.09999999999999");
  EXPECT_EQ(NumberToText(v, kDefault), "1.1");
  EXPECT_EQ(NumberToText(std::nextafter(v, 2.0), kDefault), "1.1");
  EXPECT_EQ(NumberToText(-v, kDefault), "-1.1");
}

TEST(NumberToText, FixedFormCutAndTrim) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      // Below 1, 15 decimals are generated and the cut drops the last.
      {0.5, "0.5"},
      {-2.0 / 3.0, "-0.66666666666666"},
      {0.12345678901234567, "0.12345678901234"},
      {1.0 / 3.0 * 1e-4, "0.00003333333333"},
      // At and above 1, the 15 significant digits survive.
      {1.0 + 1.0 / 3.0, "1.33333333333333"},
      {-55.75833333333333, "-55.7583333333333"},
      {99999999999999.95, "100000000000000"},
      // Rounding that carries through every digit into the guard digit.
      {0.9999999999999999, "1"},
      {9.999999999999998, "10"},
      {999999999999999.9, "1E15"},
      // The "." at position 16 is not cut; a 16th character before it is
      // scientific.
      {999999999999999.0, "999999999999999"},
      {-99999999999999.0, "-99999999999999"},
      {-999999999999999.0, "-9.99999999999999E14"},
      // Just above and below the switch to the scientific form.
      {std::nextafter(1.0E-5, 0.0), "1E-5"},
      {1.0E-5, "0.00001"},
      {-1.0E-5, "-0.00001"},
      {1.234567890123456E-5, "0.0000123456789"},
      {0.0000999999999999999, "0.0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(NumberToText(c.value, kDefault), c.expected);
  }
}

TEST(NumberToText, ScientificForm) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {1E16, "1E16"},
      {-1E300, "-1E300"},
      {1E308, "1E308"},
      {1e-7, "1E-7"},
      {-2.5e-300, "-2.5E-300"},
      {DBL_MIN, "2.2250738585072E-308"},
      {-DBL_TRUE_MIN, "-4.94065645841247E-324"},
      // 16 integer digits and more: rounded by the digit after the 15th.
      {12345678901234549.0, "1.23456789012345E16"},
      {12345678901234551.0, "1.23456789012346E16"},
      {99999999999999999.0, "1E17"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(NumberToText(c.value, kDefault), c.expected);
  }
}

// A decimal separator other than "." replaces it in both forms; the thousand
// separator never appears.
TEST(NumberToText, UsesTheDecimalSeparator) {
  const NumberTextSettings comma{',', '.'};
  EXPECT_EQ(NumberToText(55.0 + 45.0 / 60.0 + 30.0 / 3600.0, comma), "55,7583333333333");
  EXPECT_EQ(NumberToText(1234567.0, comma), "1234567");
  EXPECT_EQ(NumberToText(1234567890123456.0, comma), "1,23456789012346E15");
  EXPECT_EQ(NumberToText(-0.0, comma), "-0");
  EXPECT_EQ(NumberToText(-INFINITY, comma), "-Inf");
}

// Numbers as the coordinate converter computes and shows them, each through
// TextToNumber, a few double operations and NumberToText.
double Truncated(double v) { return static_cast<double>(static_cast<std::int64_t>(v)); }

TEST(NumberText, ConverterArithmeticRoundTrips) {
  const struct {
    const char* degrees;
    const char* minutes;
    const char* seconds;
    const char* expected;
  } toDecimal[] = {
      {"55", "45", "30", "55.7583333333333"},
      {"37", "37", "37.5", "37.6270833333333"},
      {"55", "45", "30.6", "55.7585"},
      {"-10", "30", "0", "-9.5"},
      {"-55", "-45", "-30", "-55.7583333333333"},
      {"0", "0", "1", "0.00027777777777"},
      {"0", "0", "0.01", "2.77777777777778E-6"},
      {"-0", "-0", "-0", "-0"},
      {"-0", "0", "0", "0"},
      {"1e400", "-1e400", "0", "Nan"},
  };
  for (const auto& c : toDecimal) {
    SCOPED_TRACE(std::string(c.degrees) + " " + c.minutes + " " + c.seconds);
    const double a1 = TextToNumber(c.degrees, kDefault);
    const double a2 = TextToNumber(c.minutes, kDefault);
    const double a3 = TextToNumber(c.seconds, kDefault);
    const double q1 = a3 / 3600.0;
    const double q2 = a2 / 60.0;
    const double t = a1 + q2;
    EXPECT_EQ(NumberToText(t + q1, kDefault), c.expected);
  }

  const struct {
    const char* decimal;
    const char* degrees;
    const char* minutes;
    const char* seconds;
  } toDms[] = {
      {"55.7583333333333", "55", "45", "29.9999999998704"},
      {"55.758333", "55", "45", "29.9988000000013"},
      {"37.62708333", "37", "37", "37.4999879999922"},
      {"12.3456789", "12", "20", "44.4440399999976"},
      {"10.99999999", "10", "59", "59.999963999997"},
      {"45.1", "45", "6", "5.11590769747272E-12"},
      {"-0.5", "0", "-30", "0"},
      {"-0.0001", "0", "0", "-0.36"},
      {"-0", "0", "0", "-0"},
      {"1e-10", "0", "0", "3.6E-7"},
      {"1e15", "1E15", "0", "0"},
  };
  for (const auto& c : toDms) {
    SCOPED_TRACE(c.decimal);
    const double v = TextToNumber(c.decimal, kDefault);
    const double d = Truncated(v);
    const double scaled = (v - d) * 60.0;
    const double m = Truncated(scaled);
    const double s = (scaled - m) * 60.0;
    EXPECT_EQ(NumberToText(d, kDefault), c.degrees);
    EXPECT_EQ(NumberToText(m, kDefault), c.minutes);
    EXPECT_EQ(NumberToText(s, kDefault), c.seconds);
  }
}

// ---------------------------------------------------------------------------
// The implementation takes shortcuts that must not change a single result
// (integer arithmetic where doubles would be exact, a table of the repeated
// products, one digit walk for both forms). Here the steps are written out
// plainly, one double operation each, and both must agree everywhere.

namespace plain {

constexpr double kEps = 2.2204460493E-16;

double Int(double y) { return std::trunc(y); }
double Frac(double y) { return y - std::trunc(y); }

struct Digits {
  std::vector<int> d{0};  // guard digit first
  int e = 0;
};

void AddOne(Digits& s) {
  for (std::size_t i = s.d.size(); i-- > 0;) {
    if (++s.d[i] <= 9) return;
    s.d[i] = 0;
  }
}

void Append(Digits& s, int digit) {
  if (digit >= 10) {
    AddOne(s);
    digit -= 10;
  }
  s.d.push_back(digit);
}

Digits Generate(double x, bool fixed) {
  Digits s;
  int p = 15;
  bool whole = false;
  if (x > 1 - kEps) {
    std::vector<double> y{x};
    while (y.back() / 10.0 > 1 - kEps) y.push_back(y.back() / 10.0);
    const int n = static_cast<int>(y.size());
    s.e = n - 1;
    double c = 0.0;
    int i = n;
    for (; i >= 1 && p > 0; --i) {
      Append(s, static_cast<int>(y[static_cast<std::size_t>(i - 1)] - c));
      --p;
      c = Int(y[static_cast<std::size_t>(i - 1)]) * 10.0;
    }
    if (p == 0 && i >= 1) {
      if (Int(y[static_cast<std::size_t>(i - 1)] - c) >= 5.0) AddOne(s);
      p = -1;
    }
    x = Frac(x);
    whole = true;
  }
  if (!whole && x != 0) {
    while (x < 0.1 - kEps) {
      x = x * 10.0;
      --s.e;
      if (fixed) --p;
    }
    --s.e;
  }
  if (p >= 0) {
    const double h = 0.5 / LoopPowerOfTen(p);
    x = x + x * kEps;
    if (x >= h) x = x + h;
    if (Int(x) == 1.0) {
      AddOne(s);
      x = Frac(x);
    }
    for (int j = 0; j < p; ++j) {
      x = x >= 1.0 ? Frac(x) * 10.0 : x * 10.0;
      Append(s, static_cast<int>(x));
    }
  }
  if (s.d[0] == 0) {
    s.d.erase(s.d.begin());
  } else {
    ++s.e;
  }
  return s;
}

std::string Scientific(double v) {
  const Digits s = Generate(std::fabs(v), false);
  std::string text = v < 0 ? "-" : "";
  text += static_cast<char>('0' + s.d[0]);
  std::string rest;
  for (std::size_t i = 1; i < s.d.size(); ++i) rest += static_cast<char>('0' + s.d[i]);
  while (!rest.empty() && rest.back() == '0') rest.pop_back();
  if (!rest.empty()) text += "." + rest;
  return text + "E" + std::to_string(s.e);
}

std::string Fixed(double v) {
  const Digits s = Generate(std::fabs(v), true);
  std::string digits;
  for (int d : s.d) digits += static_cast<char>('0' + d);
  std::string text = std::signbit(v) ? "-" : "";
  std::string decimals;
  if (s.e >= 0) {
    std::string whole =
        digits.substr(0, std::min(digits.size(), static_cast<std::size_t>(s.e) + 1));
    whole.resize(static_cast<std::size_t>(s.e) + 1, '0');
    decimals = digits.size() > whole.size() ? digits.substr(whole.size()) : "";
    text += whole + ".";
  } else {
    decimals = std::string(static_cast<std::size_t>(-s.e - 1), '0') + digits;
    text += "0.";
  }
  decimals.resize(std::max<std::size_t>(decimals.size(), 15), '0');
  return text + decimals;
}

std::string NumberToText(double v) {
  if (std::isnan(v)) return "Nan";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  if (v != 0 && std::fabs(v) < 1.0E-5) return Scientific(v);
  std::string f = Fixed(v);
  const std::size_t point = f.find('.') + 1;
  if (point > 16) return Scientific(v);
  const std::size_t limit = f[0] == '-' ? 17 : 16;
  if (f.size() > limit && point < limit) f.resize(limit);
  while (f.back() == '0') f.pop_back();
  if (f.back() == '.') f.pop_back();
  return f;
}

}  // namespace plain

TEST(NumberToText, AgreesWithThePlainStepsOnManyValues) {
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> degrees(-180.0, 180.0);
  for (int i = 0; i < 200000; ++i) {
    double v = 0.0;
    switch (i % 4) {
      case 0:  // any bit pattern
        v = std::bit_cast<double>(random());
        break;
      case 1:  // coordinates
        v = degrees(random);
        break;
      case 2:  // every binade from 2^-80 to 2^80
        v = std::ldexp(1.0 + static_cast<double>(random() >> 11) * 0x1p-53,
                       static_cast<int>(random() % 161) - 80);
        break;
      default:  // short decimals, where ties and carries live
        v = static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) /
            LoopPowerOfTen(static_cast<int>(random() % 16));
        break;
    }
    const std::string expected = plain::NumberToText(v);
    ASSERT_EQ(NumberToText(v, kDefault), expected) << std::hexfloat << v;
  }
}

// Whole numbers take a shortcut to their digits; it must give what the
// steps give, around every power of ten and at the shortcut's edges.
TEST(NumberToText, WholeNumbersAgreeWithThePlainSteps) {
  std::vector<double> values;
  for (int i = 0; i <= 100000; ++i) values.push_back(i);
  for (double power = 10.0; power < 1e17; power *= 10.0) {
    for (double k = 1; k <= 9; ++k) {
      for (double d = -2; d <= 2; ++d) values.push_back(k * power + d);
    }
  }
  for (double edge : {2147483646.0, 2147483647.0, 2147483648.0, 2147483649.0, 4294967295.0,
                      4294967296.0, 99999999999999.0, 999999999999999.0, 1e15}) {
    values.push_back(edge);
  }
  std::mt19937_64 random(31);
  for (int i = 0; i < 100000; ++i) values.push_back(static_cast<double>(random() % 4294967296u));
  for (double v : values) {
    ASSERT_EQ(NumberToText(v, kDefault), plain::NumberToText(v)) << std::fixed << v;
    ASSERT_EQ(NumberToText(-v, kDefault), plain::NumberToText(-v)) << std::fixed << -v;
  }
}

// Step 7 of parsing written out plainly: digits one double step at a time,
// the powers as repeated products, scaling by 10^306 first when needed.
double PlainTextValue(bool negative, const std::string& digits, int decimals, int exponent) {
  double m = 0.0;
  for (char c : digits) {
    m = m * 10.0;
    m = m + (c - '0');
  }
  int n = exponent - decimals;
  const bool divide = n < 0;
  if (n < 0) n = -n;
  m = m * (negative ? -1.0 : 1.0);
  if (m == 0.0) return m;
  if (n > 306) {
    m = divide ? m / LoopPowerOfTen(306) : m * LoopPowerOfTen(306);
    n -= 306;
  }
  const double t = LoopPowerOfTen(n);
  return divide ? m / t : m * t;
}

TEST(TextToNumber, AgreesWithThePlainStepsOnManyTexts) {
  std::mt19937_64 random(20261213);
  for (int i = 0; i < 100000; ++i) {
    const bool negative = random() % 2 == 0;
    std::string digits;
    const int count = 1 + static_cast<int>(random() % 30);
    for (int k = 0; k < count; ++k) digits += static_cast<char>('0' + random() % 10);
    const int decimals = static_cast<int>(random() % static_cast<unsigned>(count + 1));
    const int exponent = static_cast<int>(random() % 701) - 350;
    const std::size_t whole = digits.size() - static_cast<std::size_t>(decimals);
    std::string text = negative ? "-" : "";
    text.append(digits, 0, whole);
    if (decimals > 0) {
      text.push_back('.');
      text.append(digits, whole, std::string::npos);
    }
    text.push_back('e');
    text.append(std::to_string(exponent));
    ASSERT_TRUE(SameDouble(PlainTextValue(negative, digits, decimals, exponent),
                           TextToNumber(text, kDefault)))
        << text;
  }
}

// The reader for checked texts gives what TextToNumber gives, value or
// error, for every text of digits and at most one ".".
TEST(DecimalTextToNumber, SameAsTextToNumber) {
  std::vector<std::string> texts = {"0",   "55",  "55.",  ".5",  "55.75", ".",    "",
                                    "007", "1.5", "9.99", "0.0", "5..5",  "1.5.3"};
  texts.push_back(std::string(255, '1'));
  texts.push_back(std::string(256, '1'));
  texts.push_back("1." + std::string(253, '9'));
  texts.push_back("1." + std::string(254, '9'));
  std::mt19937_64 random(14);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 25);
    for (int k = 0; k < count; ++k) text += static_cast<char>('0' + random() % 10);
    text.insert(random() % (text.size() + 1), 1, '.');
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const std::optional<std::string> rejection = RejectionOf(text, kDefault);
    if (rejection) {
      try {
        (void)DecimalTextToNumber(text);
        ADD_FAILURE() << "accepted " << text;
      } catch (const ConversionError& e) {
        EXPECT_EQ(e.message(), *rejection);
      }
    } else {
      ASSERT_TRUE(SameDouble(DecimalTextToNumber(text), TextToNumber(text, kDefault))) << text;
    }
  }
}

// ---------------------------------------------------------------------------
// Settings from the locale

// Sets (or, given nullptr, unsets) one environment variable for one test
// and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (saved_) {
      setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

class ScopedLcAll : public ScopedEnv {
 public:
  explicit ScopedLcAll(const char* value) : ScopedEnv("LC_ALL", value) {}
};

// The name of an installed German locale (decimal comma, grouping dot), or
// nullptr.
const char* GermanLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
    locale_t probe = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (probe != static_cast<locale_t>(nullptr)) {
      freelocale(probe);
      return name;
    }
  }
  return nullptr;
}

TEST(NumberTextSettingsFromLocale, CLocaleFallsBackToCommaForGrouping) {
  for (const char* name : {"C", "POSIX", "no_SUCH.locale-at-all"}) {
    SCOPED_TRACE(name);
    ScopedLcAll scoped(name);
    const NumberTextSettings s = NumberTextSettingsFromLocale();
    EXPECT_EQ(s.decimalSeparator, '.');
    EXPECT_EQ(s.thousandSeparator, ',');
  }
}

TEST(NumberTextSettingsFromLocale, ReadsAGroupingLocaleWithoutTouchingTheGlobalOne) {
  const char* german = GermanLocale();
  if (german == nullptr) GTEST_SKIP() << "no German locale installed";

  const std::string globalBefore = std::setlocale(LC_ALL, nullptr);
  ScopedLcAll scoped(german);
  const NumberTextSettings s = NumberTextSettingsFromLocale();
  EXPECT_EQ(s.decimalSeparator, ',');
  EXPECT_EQ(s.thousandSeparator, '.');
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), globalBefore);
  // And the numbers of this locale read as such.
  EXPECT_TRUE(SameDouble(55.5, TextToNumber("55,5", s)));
  EXPECT_EQ(RejectionOf("1.000,5", s), InvalidFloat("1.000,5"));
}

// Only the numeric category counts: a grouping LC_NUMERIC gives its symbols
// although another category names no installed locale (which makes a locale
// of every category fail to load), and LC_NUMERIC outranks LANG.
TEST(NumberTextSettingsFromLocale, SymbolsComeFromTheNumericCategoryAlone) {
  const char* german = GermanLocale();
  if (german == nullptr) GTEST_SKIP() << "no German locale installed";
  struct Case {
    const char* numeric;
    const char* otherName;
    const char* otherValue;
    NumberTextSettings expected;
  };
  for (const Case& c : {Case{german, "LC_CTYPE", "no_SUCH.locale-at-all", {',', '.'}},
                        Case{german, "LC_MESSAGES", "no_SUCH.locale-at-all", {',', '.'}},
                        Case{german, "LANG", "no_SUCH.locale-at-all", {',', '.'}},
                        Case{"C", "LANG", german, {'.', ','}},
                        Case{"no_SUCH.locale-at-all", "LANG", german, {'.', ','}}}) {
    SCOPED_TRACE(std::string(c.numeric) + " with " + c.otherName + "=" + c.otherValue);
    ScopedEnv noAll("LC_ALL", nullptr);
    ScopedEnv numeric("LC_NUMERIC", c.numeric);
    ScopedEnv other(c.otherName, c.otherValue);
    const NumberTextSettings s = NumberTextSettingsFromLocale();
    EXPECT_EQ(s.decimalSeparator, c.expected.decimalSeparator);
    EXPECT_EQ(s.thousandSeparator, c.expected.thousandSeparator);
  }
}

TEST(WindowNumberTextSettings, DotForDecimalsAndTheLocalesThousandSeparator) {
  const NumberTextSettings german = WindowNumberTextSettings({',', '.'});
  EXPECT_EQ(german.decimalSeparator, '.');
  EXPECT_EQ(german.thousandSeparator, '.');
  ScopedLcAll scoped("C");
  const NumberTextSettings c = WindowNumberTextSettings();
  EXPECT_EQ(c.decimalSeparator, '.');
  EXPECT_EQ(c.thousandSeparator, ',');
}

}  // namespace
}  // namespace vistopa
