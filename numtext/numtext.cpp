#include "numtext/numtext.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

// Every result here depends on each double operation being rounded on its
// own: the library is built with -ffp-contract=off (no fused multiply-adds),
// and value-changing optimisations are refused outright.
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

constexpr double kWholeFastPathLimit = 2147483648.0;  // 2^31

// The digits of a magnitude as the characters '0' to '9', most significant
// first, digit[0] being the guard digit; exponent is the power of ten of the
// first digit kept.
struct DigitString {
  // Guard + at most 15 digits.
  std::array<char, 20> digit;
  int count = 0;
  int first = 0;  // 1 when the guard digit was removed
  int exponent = 0;
};

// Adds one to the last digit; a digit passing 9 becomes 0 and the one moves
// on to the digit before it, at most up to the guard digit.
void AddOne(DigitString& s) {
  for (int i = s.count - 1; i >= 0; --i) {
    char& d = s.digit[static_cast<std::size_t>(i)];
    if (d < '9') {
      ++d;
      return;
    }
    d = '0';
  }
}

// Appends a digit; one of 10 or more is stored as the digit minus 10 and one
// is added to the digits before it.
void Append(DigitString& s, int digit) {
  if (digit >= 10) {
    AddOne(s);
    digit -= 10;
  }
  s.digit[static_cast<std::size_t>(s.count++)] = static_cast<char>('0' + digit);
}

// "00" to "99", two characters each.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes n below 10^8 as exactly 8 digits, zeros in front.
void EightDigits(std::uint64_t n, char* out) {
  const std::uint64_t groups[] = {n / 1000000, n / 10000 % 100, n / 100 % 100, n % 100};
  for (const std::uint64_t group : groups) {
    std::memcpy(out, kDigitPairs.data() + 2 * group, 2);
    out += 2;
  }
}

// Writes the r digits (1 to 15) of floor(f x 10^r / 2^52) for a multiple f
// of 4 below 2^52, zeros in front; returns the end. The product has up to
// 102 bits, so it is taken in two halves of f / 4: with f / 4 = h 2^25 + l,
// f x 10^r / 2^52 = (h 5^r + l 5^r / 2^25) / 2^(25 - r), where h 5^r and
// l 5^r are below 2^60. The fraction of l 5^r / 2^25 may be dropped before
// the last division: a whole number plus less than one has the same whole
// quotient as the whole number.
char* ExactDigits(std::uint64_t f, int r, char* out) {
  static constexpr std::array<std::uint64_t, 16> kFives = [] {
    std::array<std::uint64_t, 16> fives{};
    fives[0] = 1;
    for (std::size_t i = 1; i < fives.size(); ++i) fives[i] = fives[i - 1] * 5;
    return fives;
  }();
  const std::uint64_t g = f / 4;
  const std::uint64_t five = kFives[static_cast<std::size_t>(r)];
  const std::uint64_t sum =
      (g >> 25) * five + (((g & ((std::uint64_t{1} << 25) - 1)) * five) >> 25);
  const std::uint64_t digits = sum >> (25 - r);  // below 10^r
  char all[16];
  EightDigits(digits / 100000000, all);
  EightDigits(digits % 100000000, all + 8);
  std::memcpy(out, all + 16 - r, static_cast<std::size_t>(r));
  return out + r;
}

// Appends p digits: x := frac(x) x 10.0, digit trunc(x), p times (x starts
// below 1.0).
//
// Done in doubles, each step waits on two conversions. So the steps run in
// doubles only until x first reaches 1.0 (or becomes 0). From then on every x
// is a multiple of 2^-52 below 10 (doubles from 1.0 upward have no finer
// bits, and multiplying by 10 adds none), so frac(x) is F / 2^52 for an
// integer F < 2^52, and frac(x) x 10.0 is 10F / 2^52 rounded to 53
// significant bits: exact below 2, to even multiples of 2^-51 from 2, of
// 2^-50 from 4 and of 2^-49 from 8. The integer steps below do just that
// rounding (to nearest, ties to even), so they give the very same digits.
//
// Once F is a multiple of 4, no step rounds any more: 10F is then a multiple
// of 8, so it keeps all its bits in each of those ranges, and what is left
// of it (10F less the digit times 2^52) is a multiple of 8 again. From there
// the steps are exact, and the r digits still to come are simply
// floor(F x 10^r / 2^52), written out in one go. A step whose x reaches 4
// leaves such an F, and an x of 4 or more has one from the start (its last
// bit is worth 2^-50 or more), so few steps are ever taken one by one.
void FractionDigits(double x, int p, DigitString& s) {
  int count = s.count;
  auto put = [&](int digit) {
    if (digit >= 10) [[unlikely]] {
      s.count = count;
      Append(s, digit);
      count = s.count;
      return;
    }
    s.digit[static_cast<std::size_t>(count++)] = static_cast<char>('0' + digit);
  };

  int j = 0;
  int whole = 0;
  while (j < p) {
    x = (x - static_cast<double>(whole)) * 10.0;
    whole = static_cast<int>(x);
    put(whole);
    ++j;
    if (whole != 0 || x == 0.0) break;
  }
  if (j < p) {
    constexpr std::uint64_t kUnit = std::uint64_t{1} << 52;
    // The smallest F whose 10F reaches 2^53, 2^54 and 2^55.
    constexpr std::uint64_t kFrom2 = ((std::uint64_t{1} << 53) + 9) / 10;
    constexpr std::uint64_t kFrom4 = ((std::uint64_t{1} << 54) + 9) / 10;
    constexpr std::uint64_t kFrom8 = ((std::uint64_t{1} << 55) + 9) / 10;
    static_assert(kFrom2 * 10 >= (std::uint64_t{1} << 53) &&
                  (kFrom2 - 1) * 10 < (std::uint64_t{1} << 53));
    static_assert(kFrom4 * 10 >= (std::uint64_t{1} << 54) &&
                  (kFrom4 - 1) * 10 < (std::uint64_t{1} << 54));
    static_assert(kFrom8 * 10 >= (std::uint64_t{1} << 55) &&
                  (kFrom8 - 1) * 10 < (std::uint64_t{1} << 55));
    // Exact: a multiple of 2^-52 below 1.0 times 2^52.
    std::uint64_t f =
        static_cast<std::uint64_t>((x - static_cast<double>(whole)) * static_cast<double>(kUnit));
    for (; j < p; ++j) {
      if (f % 4 == 0) {
        count = static_cast<int>(ExactDigits(f, p - j, s.digit.data() + count) - s.digit.data());
        break;
      }
      const std::uint64_t product = f * 10;
      const unsigned dropped = static_cast<unsigned>(f >= kFrom2) +
                               static_cast<unsigned>(f >= kFrom4) +
                               static_cast<unsigned>(f >= kFrom8);
      const std::uint64_t mask = (std::uint64_t{1} << dropped) - 1;
      const std::uint64_t odd = (product >> dropped) & static_cast<std::uint64_t>(dropped != 0);
      const std::uint64_t rounded = (product + (mask >> 1) + odd) & ~mask;
      put(static_cast<int>(rounded >> 52));
      f = rounded & (kUnit - 1);
    }
  }
  s.count = count;
}

// Turns a finite magnitude x >= 0 into digits and a decimal exponent.
DigitString GenerateDigits(double x, DigitMode mode) {
  DigitString s;
  s.digit[0] = '0';
  s.count = 1;
  int p = 15;
  bool haveWholeDigits = false;

  if (x > kOneMinusEpsilon) {
    // y1 = x, y(i+1) = y(i) / 10.0 while it stays above 1 - epsilon. Only the
    // last 16 values are ever read (15 digits and one to round by), so a ring
    // of 16 keeps them.
    constexpr unsigned kRing = 16;
    std::array<double, kRing> ring;
    auto y = [&ring](int i) -> double& { return ring[static_cast<unsigned>(i) % kRing]; };
    int n = 1;
    y(1) = x;
    // y / 10.0 > 1 - epsilon exactly when y >= 10.0 (division rounds
    // monotonically, and the double below 10.0 divides to 1 - 2^-52 = 1 -
    // epsilon), so the one division that would fail is not made.
    static_assert(10.0 / 10.0 > kOneMinusEpsilon &&
                  !(0x1.3ffffffffffffp+3 / 10.0 > kOneMinusEpsilon));
    while (y(n) >= 10.0) {
      const double next = y(n) / 10.0;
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
    // So every x >= 1.0 loses its whole part first; and since frac(x) is x
    // itself below 1.0, the step is simply frac(x) x 10.0 for every x. Here x
    // stays below 10, and the whole part taken off is the digit just written.
    FractionDigits(x, p, s);
  }

  if (s.digit[0] == '0') {
    s.first = 1;
  } else {
    s.exponent += 1;
  }
  return s;
}

// Room for the longest text: the fixed form has a sign, at most 16 digits
// before the "." (more go to the scientific form) and 15 decimals; the
// scientific form a sign, 16 digits, ".", "E-" and three exponent digits.
constexpr std::size_t kTextRoom = kNumberTextRoom;

// Writes the scientific form; returns the end of the text.
char* ScientificForm(const DigitString& s, bool negative, char* out) {
  if (negative) *out++ = '-';
  const char* digits = s.digit.data() + s.first;
  const int count = s.count - s.first;
  *out++ = digits[0];
  int last = count - 1;
  while (last > 0 && digits[last] == '0') --last;
  if (last > 0) {
    *out++ = '.';
    std::memcpy(out, digits + 1, static_cast<std::size_t>(last));
    out += last;
  }
  *out++ = 'E';
  int e = s.exponent;
  if (e < 0) {
    *out++ = '-';
    e = -e;
  }
  char reversed[12];
  int length = 0;
  do {
    reversed[length++] = static_cast<char>('0' + e % 10);
    e /= 10;
  } while (e != 0);
  while (length > 0) *out++ = reversed[--length];
  return out;
}

// Writes the fixed form, with exactly 15 decimals; returns the end of the
// text. Only called with at most 16 digits before the ".".
char* FixedForm(const DigitString& s, bool negative, char* out) {
  if (negative) *out++ = '-';
  const char* digits = s.digit.data() + s.first;
  const int count = s.count - s.first;
  int decimals = 0;
  if (s.exponent >= 0) {
    const int whole = s.exponent + 1;
    const int copied = count < whole ? count : whole;
    std::memcpy(out, digits, static_cast<std::size_t>(copied));
    std::memset(out + copied, '0', static_cast<std::size_t>(whole - copied));
    out += whole;
    *out++ = '.';
    decimals = count - copied;
    std::memcpy(out, digits + copied, static_cast<std::size_t>(decimals));
    out += decimals;
  } else {
    *out++ = '0';
    *out++ = '.';
    const int zeros = -s.exponent - 1;
    std::memset(out, '0', static_cast<std::size_t>(zeros));
    out += zeros;
    std::memcpy(out, digits, static_cast<std::size_t>(count));
    out += count;
    decimals = zeros + count;
  }
  if (decimals < 15) {
    std::memset(out, '0', static_cast<std::size_t>(15 - decimals));
    out += 15 - decimals;
  }
  return out;
}

// The decimal separator of the settings in place of "."; returns the end.
char* Finish(char* text, char* end, const NumberTextSettings& settings) {
  if (settings.decimalSeparator != '.') {
    for (char* ch = text; ch != end; ++ch) {
      if (*ch == '.') *ch = settings.decimalSeparator;
    }
  }
  return end;
}

char* Copy(std::string_view what, char* out) {
  std::memcpy(out, what.data(), what.size());
  return out + what.size();
}

}  // namespace

// ---------------------------------------------------------------------------

NumberTextSettings NumberTextSettingsFromLocale() {
  NumberTextSettings settings;
  // The numeric category alone: it holds both symbols, and loading the
  // others (character classes, collation, messages ...) is most of the cost
  // of a short call. A numeric locale that cannot be loaded gives the
  // fallbacks, whatever the other categories name.
  const locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return settings;
  const char* decimal = nl_langinfo_l(RADIXCHAR, locale);
  const char* thousand = nl_langinfo_l(THOUSEP, locale);
  if (decimal != nullptr && decimal[0] != '\0') settings.decimalSeparator = decimal[0];
  if (thousand != nullptr && thousand[0] != '\0') settings.thousandSeparator = thousand[0];
  freelocale(locale);
  return settings;
}

NumberTextSettings WindowNumberTextSettings(NumberTextSettings fromLocale) {
  fromLocale.decimalSeparator = '.';
  return fromLocale;
}

NumberTextSettings WindowNumberTextSettings() {
  return WindowNumberTextSettings(NumberTextSettingsFromLocale());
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

ConversionError::ConversionError(std::string_view text) : Error(InvalidFloatMessage(text)) {}

double TextToNumber(std::string_view text, const NumberTextSettings& settings) {
  const char decimal = settings.decimalSeparator;
  const char thousand = settings.thousandSeparator;
  if (thousand != decimal && text.find(thousand) != std::string_view::npos) Reject(text);
  if (decimal != '.' && text.find('.') != std::string_view::npos) Reject(text);

  // The first decimal separator stands for '.'. Its position is remembered,
  // and as a '.' it is never trimmed away; the text is copied only to put
  // the '.' in its place.
  const std::size_t point = decimal != '.' ? text.find(decimal) : std::string_view::npos;
  auto isBlank = [&](std::size_t i) {
    return i != point && static_cast<unsigned char>(text[i]) <= 0x20;
  };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isBlank(begin)) ++begin;
  while (end > begin && isBlank(end - 1)) --end;
  if (end - begin > kMaxNumberText) Reject(text);

  const std::size_t length = end - begin;
  const char* digits = text.data() + begin;
  std::array<char, kMaxNumberText> buffer;
  if (point != std::string_view::npos && point >= begin && point < end) {
    std::memcpy(buffer.data(), digits, length);
    buffer[point - begin] = '.';
    digits = buffer.data();
  }

  double value = 0.0;
  if (!ParseNumber(digits, digits + length, value)) Reject(text);
  return value;
}

double DecimalTextToNumber(std::string_view text) {
  double value = 0.0;
  if (text.size() > kMaxNumberText || !ParseNumber(text.data(), text.data() + text.size(), value)) {
    Reject(text);
  }
  return value;
}

char* NumberToText(double value, const NumberTextSettings& settings, char* text) {
  if (std::isnan(value)) return Copy("Nan", text);
  if (std::isinf(value)) return Copy(value > 0 ? "+Inf" : "-Inf", text);

  const double magnitude = std::fabs(value);
  const bool negative = std::signbit(value);

  // Whole numbers below 2^31 (every degree and minute the converter shows)
  // come out as their plain digits. For them each y(i) of the integer walk
  // stays on the right side of its whole part: the accumulated rounding of
  // the divisions (some 1e-15 relative) is far below the smallest distance to
  // the next whole number (1/x relative, above 4e-10), so every digit is
  // exact, no fraction is left, and the digits after "." are all zeros.
  if (magnitude < kWholeFastPathLimit && magnitude == WholePart(magnitude)) {
    char* p = text;
    if (negative) *p++ = '-';
    return std::to_chars(p, text + kTextRoom, static_cast<std::uint32_t>(magnitude)).ptr;
  }

  if (value != 0.0 && magnitude < kFixedFormLimit) {
    const DigitString digits = GenerateDigits(magnitude, DigitMode::kScientific);
    return Finish(text, ScientificForm(digits, negative, text), settings);
  }

  // The two modes differ only in the leading-zero step, which runs for
  // magnitudes below 1. Those never need the scientific form here (their "."
  // stands at position 2 or 3), so the digits of the fixed mode serve both.
  const DigitString digits = GenerateDigits(magnitude, DigitMode::kFixed);
  const std::size_t pointPosition =
      (negative ? 1u : 0u) +
      (digits.exponent >= 0 ? static_cast<std::size_t>(digits.exponent) + 2 : 2);
  if (pointPosition > 16) return Finish(text, ScientificForm(digits, negative, text), settings);

  char* end = FixedForm(digits, negative, text);
  const std::size_t limit = negative ? 17 : 16;
  if (static_cast<std::size_t>(end - text) > limit && pointPosition < limit) end = text + limit;
  while (end > text && end[-1] == '0') --end;
  if (end > text && end[-1] == '.') --end;
  return Finish(text, end, settings);
}

std::string NumberToText(double value, const NumberTextSettings& settings) {
  char text[kNumberTextRoom];
  return std::string(text, NumberToText(value, settings, text));
}

}  // namespace vistopa
