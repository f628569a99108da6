/*
 * Reads a WMM coefficient table into a WmmTable, writes it out as the two files GeographicLib's
 * MagneticModel loads (a metadata text and a little-endian coefficient block tied together by one
 * 8-character ID), and wraps the loaded model to give field components, declination and the span
 * of dates it covers. ReadWmmTable requires the terms to arrive as n from 1 to the degree and,
 * within each n, m from 0 to n. WriteMagneticModelFiles then places each term by its (n, m) in
 * square grids. MagneticModel::YearOf turns a date into a decimal year inside the model's span,
 * and Field and DeclinationAt evaluate the model at such a year.
 */
#include "geodesy/magnetic.h"

#include <GeographicLib/MagneticModel.hpp>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

namespace vistopa {

namespace {

constexpr double kDegreesPerRadian = 57.295779513082320876798;

// The blank-separated words of a line.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  // Carriage returns count as blanks, so text with CRLF line ends, split on '\n' alone, leaves no
  // '\r' on a line's last word.
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// A number of the table, as the C locale writes it; false for anything else.
bool TableNumber(const std::string& word, double& value) {
  // The classic locale keeps '.' as the decimal point whatever the global locale is. The eof test
  // rejects trailing text such as "1.5x", and isfinite rejects any value that is not finite.
  std::istringstream in(word);
  in.imbue(std::locale::classic());
  in >> value;
  return !in.fail() && in.eof() && std::isfinite(value);
}

bool TableInteger(const std::string& word, int& value) {
  // Only unsigned whole numbers of one to three digits are accepted, so 0 to 999: "12" gives 12,
  // while "-1" and "1000" give false.
  if (word.empty() || word.size() > 3) return false;
  value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

void AppendLittleEndian(std::string& out, std::uint64_t bits, int bytes) {
  // Byte k is bits shifted right by 8k, least significant first: 12 written in 4 bytes gives 0C 00
  // 00 00.
  for (int k = 0; k < bytes; ++k) out += static_cast<char>((bits >> (8 * k)) & 0xFF);
}

// GeographicLib's coefficient block: N and M as 32-bit integers, then the
// cosine coefficients C(n, m) for m = 0..M, n = m..N, then the sine
// coefficients for m = 1..M, n = m..N, all little-endian.
void AppendCoefficients(std::string& out, const std::vector<std::vector<double>>& c,
                        const std::vector<std::vector<double>>& s, int degree) {
  // N and M are both the degree, so the same value is written twice. For degree 12 the block then
  // holds 91 cosine and 78 sine coefficients.
  AppendLittleEndian(out, static_cast<std::uint32_t>(degree), 4);
  AppendLittleEndian(out, static_cast<std::uint32_t>(degree), 4);
  for (int m = 0; m <= degree; ++m) {
    for (int n = m; n <= degree; ++n)
      AppendLittleEndian(out, std::bit_cast<std::uint64_t>(c[n][m]), 8);
  }
  for (int m = 1; m <= degree; ++m) {
    for (int n = m; n <= degree; ++n)
      AppendLittleEndian(out, std::bit_cast<std::uint64_t>(s[n][m]), 8);
  }
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  // The stream is closed before its state is tested, so a failure while flushing also reaches the
  // throw.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw GeodesyError("cannot write " + path);
}

std::string Capitals(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The date at which a decimal year starts, for whole years.
std::string YearStart(double year) { return DateText({static_cast<int>(year), 1, 1}); }

}  // namespace

WmmTable ReadWmmTable(std::string_view text) {
  WmmTable table;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  bool closed = false;
  // These are the (n, m) the next term must carry. The table starts at degree 1 because degree 0
  // is not part of it.
  int expectN = 1, expectM = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    const std::vector<std::string> words = Words(line);
    auto fault = [&](const std::string& problem) {
      return GeodesyError("line " + std::to_string(lineNumber) +
                          " of the coefficient table: " + problem);
    };
    if (words.empty()) continue;
    if (closed) {
      // Once closed, only blank lines and lines made of nines alone may follow.
      if (words.size() == 1 && words[0].find_first_not_of('9') == std::string::npos) continue;
      throw fault("text after the closing line");
    }
    // lineNumber counts blank lines too, so only the very first physical line is read as the
    // header.
    if (lineNumber == 1) {
      if (words.size() != 3 || !TableNumber(words[0], table.epoch)) {
        throw fault("expected the epoch, the model and its date");
      }
      table.model = words[1];
      table.releaseDate = words[2];
      continue;
    }
    // A closing line is a single word of more than 8 nines. A shorter run such as "9999" fails
    // here and is then rejected as a term line.
    if (words.size() == 1 && words[0].size() > 8 &&
        words[0].find_first_not_of('9') == std::string::npos) {
      closed = true;
      continue;
    }
    WmmTerm term;
    if (words.size() != 6 || !TableInteger(words[0], term.n) || !TableInteger(words[1], term.m) ||
        !TableNumber(words[2], term.g) || !TableNumber(words[3], term.h) ||
        !TableNumber(words[4], term.gPerYear) || !TableNumber(words[5], term.hPerYear)) {
      throw fault("expected n, m, g, h and their changes per year");
    }
    if (term.n != expectN || term.m != expectM) {
      throw fault("expected n " + std::to_string(expectN) + " and m " + std::to_string(expectM));
    }
    // Order 0 has no sine term: the sine block written later starts at m = 1, so a nonzero h there
    // would be lost.
    if (term.m == 0 && (term.h != 0 || term.hPerYear != 0)) throw fault("h of order 0 is not 0");
    table.terms.push_back(term);
    table.degree = term.n;
    // After (2, 2), expectM becomes 3, which is more than 2, so the next term expected is (3, 0).
    if (++expectM > expectN) {
      ++expectN;
      expectM = 0;
    }
  }
  if (lineNumber == 0) throw GeodesyError("the coefficient table is empty");
  if (!closed) throw GeodesyError("the coefficient table has no closing line");
  // A table whose last term is (12, 11) leaves expectN at 12 and expectM at 12, so it fails as
  // "inside degree 12". A closing line right after the header leaves the degree at 0.
  if (expectM != 0 || table.degree < 1) {
    throw GeodesyError("the coefficient table ends inside degree " + std::to_string(expectN));
  }
  return table;
}

void WriteMagneticModelFiles(const WmmTable& table, const std::string& directory,
                             const std::string& name) {
  const int degree = table.degree;
  // The grids are indexed [n][m]. The row n = 0 and every m above n stay 0.
  const std::vector<std::vector<double>> zero(degree + 1, std::vector<double>(degree + 1, 0.0));
  auto g = zero, h = zero, gPerYear = zero, hPerYear = zero;
  for (const WmmTerm& t : table.terms) {
    g[t.n][t.m] = t.g;
    h[t.n][t.m] = t.h;
    gPerYear[t.n][t.m] = t.gPerYear;
    hPerYear[t.n][t.m] = t.hPerYear;
  }
  // The identifier ties the two files together: 8 characters.
  std::string id = Capitals(name);
  // The ID is the name in capitals, padded with 'A' or cut to 8 characters: "wmm2025" becomes
  // "WMM2025A".
  id.resize(8, 'A');
  // The ID comes first, then the block for the main field, then the block for its change per year.
  std::string coefficients = id;
  AppendCoefficients(coefficients, g, h, degree);
  AppendCoefficients(coefficients, gPerYear, hPerYear, degree);

  std::ostringstream metadata;
  // The classic locale writes the epoch with '.'. The model then covers the epoch up to epoch + 5.
  metadata.imbue(std::locale::classic());
  metadata << "WMMF-1\n"
           << "Name            " << name << "\n"
           << "Description     World Magnetic Model " << table.model << "\n"
           << "URL             https://www.ncei.noaa.gov/products/world-magnetic-model\n"
           << "Publisher       National Oceanic and Atmospheric Administration (NCEI) and "
              "British Geological Survey\n"
           << "ReleaseDate     " << table.releaseDate << "\n"
           << "DataVersion     1\n"
           << "Radius          6371200\n"
           << "NumModels       1\n"
           << "Epoch           " << table.epoch << "\n"
           << "DeltaEpoch      5\n"
           << "MinTime         " << table.epoch << "\n"
           << "MaxTime         " << table.epoch + 5 << "\n"
           << "MinHeight       -1000\n"
           << "MaxHeight       850000\n"
           << "Normalization   Schmidt\n"
           << "ByteOrder       little\n"
           << "ID              " << id << "\n";
  // Both files are named after name inside directory, the same pair the MagneticModel constructor
  // loads by name and directory.
  WriteWholeFile(directory + "/" + name + ".wmm", metadata.str());
  WriteWholeFile(directory + "/" + name + ".wmm.cof", coefficients);
}

MagneticModel::MagneticModel(const std::string& directory, const std::string& name)
    : title_(Capitals(name)) {
  try {
    // Any std::exception raised while loading is turned into a GeodesyError that names the model
    // and the directory.
    model_ = std::make_unique<GeographicLib::MagneticModel>(name, directory);
  } catch (const std::exception& e) {
    throw GeodesyError("the magnetic model " + title_ + " cannot be loaded from " + directory +
                       ": " + e.what());
  }
}

MagneticModel::~MagneticModel() = default;

std::string MagneticModel::Years() const {
  // For a model covering 2025 to 2030 this gives "from 2025-01-01 to before 2030-01-01".
  return "from " + YearStart(model_->MinTime()) + " to before " + YearStart(model_->MaxTime());
}

double MagneticModel::YearOf(const CalendarDate& date) const {
  const double year = DecimalYear(date);
  // The test is negated so that a NaN year is refused too. MaxTime itself lies outside the span.
  if (!(year >= model_->MinTime() && year < model_->MaxTime())) {
    throw GeodesyError(title_ + " is for dates " + Years(), DateText(date));
  }
  return year;
}

MagneticFieldValues MagneticModel::Field(GeoPoint wgs84, double height, double year) const {
  // GeographicLib returns east, north and up components in nanotesla. Down is -up, declination is
  // positive east of north, and inclination is positive downward. For example east 0, north 20000,
  // up -50000 gives declination 0 and inclination atan2(50000, 20000), about 68.2°.
  double east = 0, north = 0, up = 0;
  (*model_)(year, wgs84.latitude, wgs84.longitude, height, east, north, up);
  MagneticFieldValues v;
  v.north = north;
  v.east = east;
  v.down = -up;
  v.horizontal = std::hypot(north, east);
  v.total = std::hypot(v.horizontal, up);
  v.declination = std::atan2(east, north) * kDegreesPerRadian;
  v.inclination = std::atan2(-up, v.horizontal) * kDegreesPerRadian;
  return v;
}

CompassDeclination DeclinationAt(const MagneticModel& model, GeoPoint wgs84, double year) {
  const MagneticFieldValues field = model.Field(wgs84, 0.0, year);
  // The negated test also refuses a NaN horizontal field.
  if (!(field.horizontal >= kBlackoutNanotesla)) {
    throw GeodesyError("the horizontal magnetic field is " +
                       std::to_string(std::lround(field.horizontal)) +
                       " nT here, under 2000 nT: no compass direction near the magnetic pole");
  }
  // The flag is set when the horizontal field is at least kBlackoutNanotesla but below
  // kCautionNanotesla.
  return {field.declination, field.horizontal, field.horizontal < kCautionNanotesla};
}

}  // namespace vistopa
