/*
 * Turns CSV text into records in two steps: ReadText cuts the text into lines, then SplitLine cuts
 * each line into fields, which ParseValue types one by one. Read only loads the resource and
 * passes its text on. Lines are cut before quotes are looked at, so a quoted field cannot span two
 * lines.
 */
#include "core/utils/CSVReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <regex>

#include "engine/assets/Asset.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

// std::regex matches recursively; past this length a line is split by the equivalent quote count so a
// very long line cannot exhaust the stack.
constexpr size_t kRegexLineLimit = 2000;

// The expression is compiled on the first call and shared by all later ones.
const std::regex& LineSplit() {
  static const std::regex re(CSVReader::LINE_SPLIT_RE);
  return re;
}
const std::regex& FieldSplit() {
  static const std::regex re(CSVReader::SPLIT_RE);
  return re;
}

// Pieces between matches, keeping empty ones (also a trailing one), like a regular-expression split.
std::vector<std::string> RegexSplit(const std::string& text, const std::regex& re) {
  std::vector<std::string> parts;
  auto begin = text.cbegin();
  for (std::sregex_iterator it(text.cbegin(), text.cend(), re), end; it != end; ++it) {
    parts.emplace_back(begin, (*it)[0].first);
    begin = (*it)[0].second;
  }
  // Runs even without a match, so the result has at least one part: empty text gives one empty
  // string.
  parts.emplace_back(begin, text.cend());
  return parts;
}

// The comma rule of SPLIT_RE by counting: split where an even number of quotes follows on the line.
std::vector<std::string> CountingSplit(const std::string& line) {
  // Entry i counts the quotes from i to the end; the extra last entry stays 0 so that i + 1 is
  // valid for the final character. In a,"b,c" the comma at 1 has two quotes after it and splits,
  // while the comma at 4 has one and stays in its field.
  std::vector<size_t> quotesAfter(line.size() + 1, 0);
  for (size_t i = line.size(); i-- > 0;) quotesAfter[i] = quotesAfter[i + 1] + (line[i] == '"' ? 1 : 0);
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ',' && quotesAfter[i + 1] % 2 == 0) {
      parts.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(line.substr(start));
  return parts;
}

std::string TrimWhitespace(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Standard number parsing: surrounding white space and a leading sign allowed, nothing else after.
bool ParseInt(const std::string& text, int32_t& out) {
  // from_chars accepts neither leading white space nor a plus sign, so both are removed first.
  std::string s = TrimWhitespace(text);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The end check rejects text such as "12abc", and a number beyond 32 bits fails through ec.
  return ec == std::errc() && end == s.data() + s.size();
}

bool ParseFloat(const std::string& text, float& out) {
  std::string s = TrimWhitespace(text);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::vector<std::string> CSVReader::SplitLine(const std::string& line) {
  if (line.size() > kRegexLineLimit) return CountingSplit(line);
  try {
    return RegexSplit(line, FieldSplit());
  } catch (const std::regex_error&) {
    // Matching may throw when it runs out of stack or exceeds its complexity limit; counting then
    // applies the same rule without recursion.
    return CountingSplit(line);
  }
}

CSVValue CSVReader::ParseValue(const std::string& field) {
  size_t b = 0, e = field.size();
  while (b < e && field[b] == TRIM_CHARS) ++b;
  while (e > b && field[e - 1] == TRIM_CHARS) --e;
  std::string value = field.substr(b, e - b);
  // Done before the number parsing, so a quoted "42" still becomes an integer.
  value.erase(std::remove(value.begin(), value.end(), '\\'), value.end());
  int32_t n;
  // Integers are tried first because their text would parse as a float too: "7" stays an integer,
  // while "7.5" and "3000000000" fall through to float.
  if (ParseInt(value, n)) return n;
  float f;
  if (ParseFloat(value, f)) return f;
  return value;
}

std::vector<CSVRecord> CSVReader::ReadText(const std::string& text) {
  std::vector<CSVRecord> records;
  std::vector<std::string> lines = RegexSplit(text, LineSplit());
  if (lines.size() <= 1) return records;
  // Column names skip ParseValue, so quotes around a name remain part of the key.
  std::vector<std::string> header = SplitLine(lines[0]);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> values = SplitLine(lines[i]);
    // Also drops the empty last line that a closing line break leaves behind.
    if (values.empty() || values[0].empty()) continue;
    CSVRecord record;
    // A short line gives a record without the missing columns, surplus fields are ignored, and a
    // repeated column name keeps its last value.
    for (size_t j = 0; j < header.size() && j < values.size(); ++j) record[header[j]] = ParseValue(values[j]);
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<CSVRecord> CSVReader::Read(const std::string& file) {
  auto asset = engine::Engine::Current().resources().Load<engine::TextAsset>(file);
  if (!asset) {
    engine::Log::Error("CSVReader: no text resource \"" + file + "\"");
    return {};
  }
  return ReadText(asset->text);
}
