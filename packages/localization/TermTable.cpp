/*
 * Parses CSV text into rows and merges them into a table of terms with one text per language.
 * Merge first maps the columns of the source onto the table's language indices, adding languages
 * it does not know, then writes each row's cells through that map. Sources may therefore list
 * their languages in different orders. After a merge every term has as many texts as there are
 * languages.
 */
#include "packages/localization/TermTable.h"

#include <algorithm>
#include <cctype>

namespace localization {

namespace {
std::string Lower(std::string s) {
  // The cast matters because tolower is undefined for negative char values, which UTF-8 bytes can
  // produce.
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}
}  // namespace

// Walks the bytes once with a single state, inside or outside quotes. A quote may open in the
// middle of a cell, so ab"c,d"e becomes the one cell abc,de. Blank lines give no row, while a line
// holding only "" gives a row with one empty cell.
bool ParseCsv(const std::string& input, std::vector<std::vector<std::string>>& rows, int& errorLine) {
  rows.clear();
  errorLine = 0;
  // A byte-order mark from spreadsheet exports is not part of the first cell.
  size_t i = input.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false;
  bool rowHasContent = false;
  int line = 1;
  int quoteLine = 0;
  for (; i < input.size(); ++i) {
    char c = input[i];
    if (quoted) {
      if (c == '"') {
        // A doubled quote stands for one literal quote, and the extra increment skips its second
        // half. The input "a ""b""" with its outer quotes therefore yields a "b".
        if (i + 1 < input.size() && input[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else if (c == '\r' && i + 1 < input.size() && input[i + 1] == '\n') {
        // CRLF inside a quoted cell is one line break, as on every other line.
      } else {
        if (c == '\n') ++line;
        cell += c;
      }
      continue;
    }
    switch (c) {
      case '"':
        quoted = true;
        quoteLine = line;
        rowHasContent = true;
        break;
      case ',':
        row.push_back(std::move(cell));
        cell.clear();
        rowHasContent = true;
        break;
      case '\r':
        break;
      case '\n':
        if (rowHasContent || !cell.empty()) {
          row.push_back(std::move(cell));
          rows.push_back(std::move(row));
        }
        // Row and cell were moved from above, so they are cleared to a known empty state before
        // reuse.
        row.clear();
        cell.clear();
        rowHasContent = false;
        ++line;
        break;
      default:
        cell += c;
        rowHasContent = true;
    }
  }
  if (quoted) {
    errorLine = quoteLine;
    return false;
  }
  // The last row may end without a line break. For "a," the comma has set rowHasContent, so the
  // row still gets its second, empty cell.
  if (rowHasContent || !cell.empty()) {
    row.push_back(std::move(cell));
    rows.push_back(std::move(row));
  }
  return true;
}

// Brackets win over the list of known names: "Portuguese [pt-BR]" has its brackets at 11 and 17,
// so the five characters between them give "pt-br". Empty brackets are ignored, and the whole name
// is then looked up.
std::string TermTable::CodeForName(const std::string& rawName) {
  std::string name = Trim(rawName);
  auto open = name.rfind('[');
  auto close = name.rfind(']');
  if (open != std::string::npos && close != std::string::npos && close > open + 1)
    return Lower(Trim(name.substr(open + 1, close - open - 1)));
  static const std::map<std::string, std::string> known = {
      {"english", "en"},  {"russian", "ru"},    {"ukrainian", "uk"}, {"chinese", "zh"},  {"japanese", "ja"},
      {"german", "de"},   {"french", "fr"},     {"spanish", "es"},   {"portuguese", "pt"}, {"italian", "it"},
      {"turkish", "tr"},  {"korean", "ko"},     {"arabic", "ar"},    {"hebrew", "he"},   {"persian", "fa"},
      {"polish", "pl"},   {"dutch", "nl"},      {"hindi", "hi"},     {"indonesian", "id"}, {"thai", "th"},
      {"vietnamese", "vi"}, {"belarusian", "be"}, {"kazakh", "kk"}, {"urdu", "ur"}};
  auto it = known.find(Lower(name));
  return it != known.end() ? it->second : Lower(name);
}

int TermTable::FindLanguage(const std::string& nameOrCode) const {
  std::string wanted = Lower(Trim(nameOrCode));
  for (size_t i = 0; i < _languages.size(); ++i)
    if (Lower(_languages[i].name) == wanted || _languages[i].code == wanted) return int(i);
  return -1;
}

const std::string* TermTable::Find(const std::string& key, int languageIndex) const {
  auto it = _terms.find(key);
  if (it == _terms.end() || languageIndex < 0) return nullptr;
  // A static string gives the returned pointer a target that outlives the call.
  static const std::string empty;
  return size_t(languageIndex) < it->second.size() ? &it->second[size_t(languageIndex)] : &empty;
}

std::vector<std::string> TermTable::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(_terms.size());
  for (auto& [key, texts] : _terms) keys.push_back(key);
  return keys;
}

bool TermTable::Merge(const std::string& csvText, const std::string& sourceName, std::string& error,
                      std::vector<std::string>* warnings) {
  std::vector<std::vector<std::string>> rows;
  int errorLine = 0;
  bool parsed = ParseCsv(csvText, rows, errorLine);
  if (parsed && rows.empty()) {
    error = sourceName + ": empty term table";
    return false;
  }
  if (rows.empty() || Lower(Trim(rows[0].empty() ? "" : rows[0][0])) != "key") {
    error = sourceName + ": line 1: the header must start with a \"Key\" column";
    return false;
  }
  // Map this source's columns onto the table's languages.
  std::vector<int> columnLanguage;
  for (size_t c = 1; c < rows[0].size(); ++c) {
    std::string name = Trim(rows[0][c]);
    if (name.empty()) {
      // The -1 keeps columnLanguage aligned with the header cells, so the texts under a blank
      // heading are skipped without shifting the later columns.
      columnLanguage.push_back(-1);
      continue;
    }
    std::string code = CodeForName(name);
    int index = FindLanguage(code);
    if (index < 0) {
      std::string display = name;
      if (auto bracket = display.rfind('['); bracket != std::string::npos) display = Trim(display.substr(0, bracket));
      _languages.push_back({display, code});
      index = int(_languages.size()) - 1;
    }
    columnLanguage.push_back(index);
  }
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    std::string key = Trim(row.empty() ? "" : row[0]);
    if (key.empty()) continue;
    auto& texts = _terms[key];
    if (warnings && row.size() > rows[0].size())
      warnings->push_back(sourceName + ": term \"" + key + "\" has more cells than the header; the rest is ignored");
    texts.resize(_languages.size());
    for (size_t c = 1; c < row.size() && c - 1 < columnLanguage.size(); ++c) {
      int language = columnLanguage[c - 1];
      // An empty cell that is present also overwrites the earlier text; only cells beyond the end
      // of the row leave it alone. Unlike keys, texts are stored untrimmed.
      if (language >= 0) texts[size_t(language)] = row[c];
    }
  }
  // Terms this source did not mention must also grow when it added a language.
  for (auto& [key, texts] : _terms) texts.resize(_languages.size());
  if (!parsed) {
    error = sourceName + ": line " + std::to_string(errorLine) + ": a quoted cell is never closed";
    return false;
  }
  return true;
}

}  // namespace localization
