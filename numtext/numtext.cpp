#include "numtext/numtext.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

// Every result here depends on each double operation being rounded on its
// own. Fused multiply-add or value-changing optimisations would alter the
// last digits, so refuse to build that way.
#ifdef __FAST_MATH__
#error "numtext must not be built with -ffast-math"
#endif

namespace vistopa {

namespace {

// ---------------------------------------------------------------------------
// Shared constants

// The tolerance of digit generation: the double nearest 2.2204460493E-16.
// (Slightly above 2^-52, so it is not DBL_EPSILON.)
constexpr double kEpsilon = 2.2204460493E-16;
constexpr double kOneMinusEpsilon = 1.0 - kEpsilon;
constexpr double kTenthMinusEpsilon = 0.1 - kEpsilon;
// Below this magnitude (the double nearest 0.00001) a value is shown in the
// scientific form.
constexpr double kFixedFormLimit = 1.0E-5;

// kPowers[n] is 1.0 multiplied by 10.0 n times, one rounding per step, exactly
// as the loop would compute it at run time (constant evaluation rounds each
// operation to nearest-even too). Beyond 10^22 these are not the correctly
// rounded powers, and they must not be. 1.0 x 10.0 309 times overflows.
constexpr int kLargestFinitePower = 308;
constexpr std::array<double, kLargestFinitePower + 1> kPowers = [] {
  std::array<double, kLargestFinitePower + 1> powers{};
  powers[0] = 1.0;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10.0;
  return powers;
}();
static_assert(kPowers[22] == 1e22, "powers up to 10^22 are exact");
static_assert(kPowers[kLargestFinitePower] > std::numeric_limits<double>::max() / 10.0,
              "the next multiplication overflows");

// 1.0 multiplied by 10.0 n times. Once the product is infinite it stays
// infinite, so any n past the table is infinity.
double RepeatedPowerOfTen(std::int64_t n) {
  return n <= kLargestFinitePower ? kPowers[static_cast<std::size_t>(n)]
                                  : std::numeric_limits<double>::infinity();
}

constexpr double kTwoPow52 = 4503599627370496.0;

// int(y): y truncated toward zero, as a double. Every double of magnitude
// 2^52 or more is already whole.
double WholePart(double y) {
  return std::fabs(y) < kTwoPow52 ? static_cast<double>(static_cast<std::int64_t>(y)) : y;
}

// frac(y) = y - int(y), exact.
double FractionPart(double y) { return y - WholePart(y); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---------------------------------------------------------------------------
// Text to number

constexpr std::size_t kMaxNumberText = 255;

// Exponent digits beyond this value cannot change the result (the powers of
// ten are infinite long before), so the value saturates here rather than
// overflowing.
constexpr std::int64_t kExponentCeiling = 1'000'000'000;

// Integers up to this bound, times 10 plus a digit, stay below 2^53, so both
// double operations of a digit step are exact and can be done on integers.
constexpr std::uint64_t kExactMantissaLimit = ((std::uint64_t{1} << 53) - 9) / 10;

[[noreturn]] void Reject(std::string_view text) { throw ConversionError(text); }

// Parses the trimmed text (at most 255 bytes, the decimal separator already
// replaced by '.'). Returns false when the text is not a number.
bool ParseNumber(const char* p, const char* end, double& result) {
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }

  // m := m x 10.0, then m := m + digit, for every mantissa digit in order.
  // While m is an integer below kExactMantissaLimit both steps are exact, so
  // the first digits are gathered in an integer with the very same result.
  std::uint64_t exact = 0;
  double m = 0.0;
  bool inDouble = false;
  int digitCount = 0;
  std::int64_t fractionDigits = 0;
  auto takeDigit = [&](char c) {
    const int digit = c - '0';
    if (!inDouble && exact <= kExactMantissaLimit) {
      exact = exact * 10 + static_cast<std::uint64_t>(digit);
      return;
    }
    if (!inDouble) {
      m = static_cast<double>(exact);
      inDouble = true;
    }
    m = m * 10.0;
    m = m + static_cast<double>(digit);
  };
  for (; p != end && IsDigit(*p); ++p) {
    takeDigit(*p);
    ++digitCount;
  }
  if (p != end && *p == '.') {
    for (++p; p != end && IsDigit(*p); ++p) {
      takeDigit(*p);
      ++digitCount;
      ++fractionDigits;
    }
  }
  if (digitCount == 0) return false;
  if (!inDouble) m = static_cast<double>(exact);

  bool exponentNegative = false;
  std::int64_t z = 0;
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    if (p != end && (*p == '+' || *p == '-')) {
      exponentNegative = *p == '-';
      ++p;
    }
    int exponentDigits = 0;
    for (; p != end && IsDigit(*p); ++p) {
      z = z * 10 + (*p - '0');
      if (z > kExponentCeiling) z = kExponentCeiling;
      ++exponentDigits;
    }
    if (exponentDigits == 0) return false;
  }
  if (p != end) return false;

  std::int64_t n = 0;
  bool divide = false;
  if (exponentNegative) {
    n = z + fractionDigits;
    divide = true;
  } else {
    n = z - fractionDigits;
    if (n < 0) {
      n = -n;
      divide = true;
    }
  }

  m = m * (negative ? -1.0 : 1.0);

  // A zero mantissa is zero whatever its exponent. Scaling it anyway would
  // multiply 0 by an infinite power of ten once the exponent passes about
  // 614 and turn "0e615" into NaN, so it keeps its value and its sign as it is.
  if (m == 0.0) {
    result = m;
    return true;
  }

  constexpr std::int64_t kFirstStep = 306;
  if (n > kFirstStep) {
    const double t = kPowers[kFirstStep];
    m = divide ? m / t : m * t;
    n = n - kFirstStep;
  }
  const double t = RepeatedPowerOfTen(n);
  m = divide ? m / t : m * t;
  result = m;
  return true;
}

// ---------------------------------------------------------------------------
// Number to text

enum class DigitMode { kFixed, kScientific };

// The digits of a magnitude, most significant first, digit[0] being the
// guard digit; exponent is the power of ten of the first digit kept.
struct DigitString {
  // Guard + at most 15 digits.
  std::array<unsigned char, 20> digit{};
  int count = 0;
  int first = 0;  // 1 when the guard digit was removed
  int exponent = 0;
};

// Adds one to the last digit; a digit passing 9 becomes 0 and the one moves
// on to the digit before it, at most up to the guard digit.
void AddOne(DigitString& s) {
  for (int i = s.count - 1; i >= 0; --i) {
    unsigned char& d = s.digit[static_cast<std::size_t>(i)];
    if (d < 9) {
      ++d;
      return;
    }
    d = 0;
  }
}

// Appends a digit; one of 10 or more is stored as the digit minus 10 and one
// is added to the digits before it.
void Append(DigitString& s, int digit) {
  if (digit >= 10) {
    AddOne(s);
    digit -= 10;
  }
  s.digit[static_cast<std::size_t>(s.count++)] = static_cast<unsigned char>(digit);
}

// Turns a finite magnitude x >= 0 into digits and a decimal exponent.
DigitString GenerateDigits(double x, DigitMode mode) {
  DigitString s;
  s.digit[0] = 0;
  s.count = 1;
  int p = 15;
  bool haveWholeDigits = false;

  if (x > kOneMinusEpsilon) {
    // y1 = x, y(i+1) = y(i) / 10.0 while it stays above 1 - epsilon. Only the
    // last 16 values are ever read (15 digits and one to round by), so a ring
    // of 16 keeps them.
    constexpr int kRing = 16;
    std::array<double, kRing> ring{};
    auto y = [&ring](int i) -> double& { return ring[static_cast<std::size_t>(i % kRing)]; };
    int n = 1;
    y(1) = x;
    for (;;) {
      const double next = y(n) / 10.0;
      if (!(next > kOneMinusEpsilon)) break;
      ++n;
      y(n) = next;
    }
    s.exponent = n - 1;

    double c = 0.0;
    int i = n;
    for (; i >= 1 && p > 0; --i) {
      Append(s, static_cast<int>(y(i) - c));
      --p;
      c = WholePart(y(i)) * 10.0;
    }
    if (p == 0 && i >= 1) {
      if (WholePart(y(i) - c) >= 5.0) AddOne(s);
      p = -1;
    }
    x = FractionPart(x);
    haveWholeDigits = true;
  }

  if (!haveWholeDigits && x != 0.0) {
    while (x < kTenthMinusEpsilon) {
      x = x * 10.0;
      --s.exponent;
      if (mode == DigitMode::kFixed) --p;
    }
    --s.exponent;
  }

  if (p >= 0) {
    const double h = 0.5 / kPowers[static_cast<std::size_t>(p)];
    x = x + x * kEpsilon;
    if (x >= h) x = x + h;
    if (WholePart(x) == 1.0) {
      AddOne(s);
      x = FractionPart(x);
    }
    // Each step takes the whole part off and moves the next decimal up. An x
    // of exactly 1.0 has a whole part too: were it multiplied as it stands it
    // would make a "digit" of 10 that carries into the 1 just written, and
    // 1.099999999999995 would show as 1.2 between neighbours showing 1.1.
    // (For x below 1.0, frac(x) is x itself, so one formula serves both.)
    for (int j = 0; j < p; ++j) {
      x = (x >= 1.0 ? FractionPart(x) : x) * 10.0;
      Append(s, static_cast<int>(x));
    }
  }

  if (s.digit[0] == 0) {
    s.first = 1;
  } else {
    s.exponent += 1;
  }
  return s;
}

char DigitChar(unsigned char d) { return static_cast<char>('0' + d); }

// Longest text: sign, up to 16 digits, ".", 15 decimals; or the scientific
// form with a three-digit exponent.
constexpr std::size_t kTextBuffer = 48;

struct TextBuffer {
  std::array<char, kTextBuffer> c{};
  std::size_t size = 0;
  void Put(char ch) {
    if (size < c.size()) c[size++] = ch;
  }
};

void ScientificForm(const DigitString& s, bool negative, TextBuffer& out) {
  if (negative) out.Put('-');
  out.Put(DigitChar(s.digit[static_cast<std::size_t>(s.first)]));
  int last = s.count - 1;
  while (last > s.first && s.digit[static_cast<std::size_t>(last)] == 0) --last;
  if (last > s.first) {
    out.Put('.');
    for (int i = s.first + 1; i <= last; ++i) out.Put(DigitChar(s.digit[static_cast<std::size_t>(i)]));
  }
  out.Put('E');
  int e = s.exponent;
  if (e < 0) {
    out.Put('-');
    e = -e;
  }
  char reversed[12];
  int len = 0;
  do {
    reversed[len++] = static_cast<char>('0' + e % 10);
    e /= 10;
  } while (e != 0);
  while (len > 0) out.Put(reversed[--len]);
}

// The fixed form, with exactly 15 decimals.
void FixedForm(const DigitString& s, bool negative, TextBuffer& out) {
  if (negative) out.Put('-');
  const int digits = s.count - s.first;
  auto digitAt = [&s, digits](int k) {
    return k < digits ? DigitChar(s.digit[static_cast<std::size_t>(s.first + k)]) : '0';
  };
  int decimals = 0;
  if (s.exponent >= 0) {
    for (int k = 0; k <= s.exponent; ++k) out.Put(digitAt(k));
    out.Put('.');
    for (int k = s.exponent + 1; k < digits; ++k, ++decimals) out.Put(digitAt(k));
  } else {
    out.Put('0');
    out.Put('.');
    for (int k = 0; k < -s.exponent - 1; ++k, ++decimals) out.Put('0');
    for (int k = 0; k < digits; ++k, ++decimals) out.Put(digitAt(k));
  }
  for (; decimals < 15; ++decimals) out.Put('0');
}

std::string Finish(TextBuffer& out, const NumberTextSettings& settings) {
  std::string text(out.c.data(), out.size);
  if (settings.decimalSeparator != '.') {
    for (char& ch : text) {
      if (ch == '.') ch = settings.decimalSeparator;
    }
  }
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------

NumberTextSettings NumberTextSettingsFromLocale() {
  NumberTextSettings settings;
  locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) {
    locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  }
  if (locale == static_cast<locale_t>(nullptr)) return settings;
  const char* decimal = nl_langinfo_l(RADIXCHAR, locale);
  const char* thousand = nl_langinfo_l(THOUSEP, locale);
  if (decimal != nullptr && decimal[0] != '\0') settings.decimalSeparator = decimal[0];
  if (thousand != nullptr && thousand[0] != '\0') settings.thousandSeparator = thousand[0];
  freelocale(locale);
  return settings;
}

namespace {
std::string InvalidFloatMessage(std::string_view text) {
  static constexpr std::string_view kTail = "\" is an invalid float";
  std::string message;
  message.reserve(text.size() + 1 + kTail.size());
  message += '"';
  message.append(text);
  message.append(kTail);
  return message;
}
}  // namespace

ConversionError::ConversionError(std::string_view text)
    : std::runtime_error(InvalidFloatMessage(text)) {}

double TextToNumber(std::string_view text, const NumberTextSettings& settings) {
  const char decimal = settings.decimalSeparator;
  const char thousand = settings.thousandSeparator;
  if (thousand != decimal && text.find(thousand) != std::string_view::npos) Reject(text);
  if (decimal != '.' && text.find('.') != std::string_view::npos) Reject(text);

  // The first decimal separator stands for '.'. It is not copied in place:
  // its position is remembered, and as a '.' it is never trimmed away.
  const std::size_t point = decimal != '.' ? text.find(decimal) : std::string_view::npos;
  auto isBlank = [&](std::size_t i) {
    return i != point && static_cast<unsigned char>(text[i]) <= 0x20;
  };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isBlank(begin)) ++begin;
  while (end > begin && isBlank(end - 1)) --end;
  if (end - begin > kMaxNumberText) Reject(text);

  std::array<char, kMaxNumberText> buffer;
  const std::size_t length = end - begin;
  if (length != 0) std::memcpy(buffer.data(), text.data() + begin, length);
  if (point != std::string_view::npos && point >= begin && point < end) buffer[point - begin] = '.';

  double value = 0.0;
  if (!ParseNumber(buffer.data(), buffer.data() + length, value)) Reject(text);
  return value;
}

std::string NumberToText(double value, const NumberTextSettings& settings) {
  if (std::isnan(value)) return "Nan";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";

  const double magnitude = std::fabs(value);
  const bool negative = std::signbit(value);
  TextBuffer out;

  if (value != 0.0 && magnitude < kFixedFormLimit) {
    ScientificForm(GenerateDigits(magnitude, DigitMode::kScientific), negative, out);
    return Finish(out, settings);
  }

  // The two modes differ only in the leading-zero step, which runs for
  // magnitudes below 1. Those never need the scientific form here (their "."
  // stands at position 2 or 3), so the digits of the fixed mode serve both.
  const DigitString digits = GenerateDigits(magnitude, DigitMode::kFixed);
  const std::size_t pointPosition =
      (negative ? 1u : 0u) + (digits.exponent >= 0 ? static_cast<std::size_t>(digits.exponent) + 2 : 2);
  if (pointPosition > 16) {
    ScientificForm(digits, negative, out);
    return Finish(out, settings);
  }

  FixedForm(digits, negative, out);
  const std::size_t limit = negative ? 17 : 16;
  if (out.size > limit && pointPosition < limit) out.size = limit;
  while (out.size > 0 && out.c[out.size - 1] == '0') --out.size;
  if (out.size > 0 && out.c[out.size - 1] == '.') --out.size;
  return Finish(out, settings);
}

}  // namespace vistopa
