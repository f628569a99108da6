// Number text against the standard library's conversions, on coordinate-like
// values: TextToNumber vs strtod vs std::from_chars, NumberToText vs
// std::to_chars (shortest) vs snprintf "%.15g".
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "numtext/numtext.h"

namespace {

// Every conversion in this file uses this one constant, so TextToNumber and NumberToText are
// always timed with the same settings.
constexpr vistopa::NumberTextSettings kSettings{'.', ','};

// Values in [-180, 180] with 6 to 15 decimals, always the same ones.
std::vector<double> CoordinateValues() {
  // Uses the same seed and the same calls as CoordinateTexts. Values()[i] is therefore the number
  // that Texts()[i] reads as, and both sides of the comparison see the same 1024 inputs.
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> degrees(-180.0, 180.0);
  std::uniform_int_distribution<int> decimals(6, 15);
  std::vector<double> values;
  for (int i = 0; i < 1024; ++i) {
    char text[64];
    // Printing a random angle with 6 to 15 decimals and reading it back gives a double with a
    // short decimal form, such as -12.345678, as typed coordinates have.
    std::snprintf(text, sizeof text, "%.*f", decimals(random), degrees(random));
    values.push_back(std::strtod(text, nullptr));
  }
  return values;
}

std::vector<std::string> CoordinateTexts() {
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> degrees(-180.0, 180.0);
  std::uniform_int_distribution<int> decimals(6, 15);
  std::vector<std::string> texts;
  for (int i = 0; i < 1024; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals(random), degrees(random));
    texts.emplace_back(text);
  }
  return texts;
}

// A function-local static is built once, on first use. Each benchmark calls it before its timed
// loop, so generating the texts is never measured.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = CoordinateTexts();
  return texts;
}

const std::vector<double>& Values() {
  static const std::vector<double> values = CoordinateValues();
  return values;
}

// --- text to number -------------------------------------------------------

void BM_TextToNumber_Single(benchmark::State& state) {
  // The same text on every iteration keeps branch predictors and caches warm. This is the best
  // case; the coordinate benchmarks vary the input instead.
  const std::string text = "55.7583333333333";
  for (auto _ : state) benchmark::DoNotOptimize(vistopa::TextToNumber(text, kSettings));
}
void BM_Strtod_Single(benchmark::State& state) {
  const std::string text = "55.7583333333333";
  for (auto _ : state) benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
}
void BM_FromChars_Single(benchmark::State& state) {
  const std::string text = "55.7583333333333";
  for (auto _ : state) {
    double v = 0.0;
    // The result of from_chars is not checked. If parsing failed, v would stay 0.0, and
    // DoNotOptimize(v) still keeps the call from being removed.
    std::from_chars(text.data(), text.data() + text.size(), v);
    benchmark::DoNotOptimize(v);
  }
}

void BM_TextToNumber_Coordinates(benchmark::State& state) {
  const auto& texts = Texts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vistopa::TextToNumber(texts[i], kSettings));
    // Cycles through all 1024 texts, wrapping back to 0 after the last one.
    i = (i + 1) % texts.size();
  }
}
void BM_Strtod_Coordinates(benchmark::State& state) {
  const auto& texts = Texts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::strtod(texts[i].c_str(), nullptr));
    i = (i + 1) % texts.size();
  }
}
void BM_FromChars_Coordinates(benchmark::State& state) {
  const auto& texts = Texts();
  std::size_t i = 0;
  for (auto _ : state) {
    double v = 0.0;
    std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), v);
    benchmark::DoNotOptimize(v);
    i = (i + 1) % texts.size();
  }
}

// --- number to text -------------------------------------------------------
// All three give a std::string, as a result field needs one.

std::string ShortestText(double v) {
  // The shortest round-trip form of a double is at most 24 characters, for example
  // -1.7976931348623157e+308, so 32 always fits.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

std::string PrintfText(double v) {
  char buffer[32];
  // %.15g gives at most 15 significant digits, so it may not round-trip. For example,
  // 55.7583333333333 is exactly the text used by the single parse benchmarks.
  const int n = std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return std::string(buffer, static_cast<std::size_t>(n));
}

void BM_NumberToText_Single(benchmark::State& state) {
  // 55 degrees 45 minutes 30 seconds: 55 + 0.75 + 0.0083333... = 55.758333..., the value whose
  // 15-digit text the single parse benchmarks read.
  const double v = 55.0 + 45.0 / 60.0 + 30.0 / 3600.0;
  for (auto _ : state) benchmark::DoNotOptimize(vistopa::NumberToText(v, kSettings));
}
void BM_ToChars_Single(benchmark::State& state) {
  const double v = 55.0 + 45.0 / 60.0 + 30.0 / 3600.0;
  for (auto _ : state) benchmark::DoNotOptimize(ShortestText(v));
}
void BM_Snprintf_Single(benchmark::State& state) {
  const double v = 55.0 + 45.0 / 60.0 + 30.0 / 3600.0;
  for (auto _ : state) benchmark::DoNotOptimize(PrintfText(v));
}

void BM_NumberToText_Coordinates(benchmark::State& state) {
  const auto& values = Values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vistopa::NumberToText(values[i], kSettings));
    i = (i + 1) % values.size();
  }
}
void BM_ToChars_Coordinates(benchmark::State& state) {
  const auto& values = Values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ShortestText(values[i]));
    i = (i + 1) % values.size();
  }
}
void BM_Snprintf_Coordinates(benchmark::State& state) {
  const auto& values = Values();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PrintfText(values[i]));
    i = (i + 1) % values.size();
  }
}

}  // namespace

// Each library routine is registered next to its standard-library rivals, in matching single-input
// and coordinate forms, so the report lists them side by side.
BENCHMARK(BM_TextToNumber_Single);
BENCHMARK(BM_Strtod_Single);
BENCHMARK(BM_FromChars_Single);
BENCHMARK(BM_TextToNumber_Coordinates);
BENCHMARK(BM_Strtod_Coordinates);
BENCHMARK(BM_FromChars_Coordinates);
BENCHMARK(BM_NumberToText_Single);
BENCHMARK(BM_ToChars_Single);
BENCHMARK(BM_Snprintf_Single);
BENCHMARK(BM_NumberToText_Coordinates);
BENCHMARK(BM_ToChars_Coordinates);
BENCHMARK(BM_Snprintf_Coordinates);

// Supplies main(), which parses the benchmark library's command-line flags and runs every
// registered benchmark.
BENCHMARK_MAIN();
