#pragma once
#include <map>
#include <string>
#include <vector>

namespace localization {

// One language column of a term table: its display name ("English") and code ("en").
struct Language {
  std::string name;
  std::string code;
};

// Terms by key, with one text per language, read from CSV:
//   Key,English,Russian,...      header: "Key" then one column per language (name, or "Name [code]")
//   Menu.Play,Play,Играть        one row per term; quoted fields may hold commas, line breaks and ""
// Rows with an empty key are skipped; a later row with the same key (in the same or a later source) overwrites
// the cells it has, so a second table may add a language to existing terms; cells never given are empty.
class TermTable {
 public:
  // Parses CSV text and merges it into the table (new languages are added as columns). On a malformed text
  // (no "Key" header, an unclosed quote) returns false with `error` naming the source and line; the rows
  // read before the fault are kept.
  bool Merge(const std::string& csvText, const std::string& sourceName, std::string& error,
             std::vector<std::string>* warnings = nullptr);

  const std::vector<Language>& languages() const { return _languages; }
  // Index of a language by name or code (case-insensitive), or -1.
  int FindLanguage(const std::string& nameOrCode) const;
  bool Has(const std::string& key) const { return _terms.count(key) != 0; }
  // The text of key in a language; nullptr when the key is unknown, "" when that cell is empty.
  const std::string* Find(const std::string& key, int languageIndex) const;
  std::vector<std::string> Keys() const;
  size_t size() const { return _terms.size(); }

  // The language code for a column name: known names map to ISO codes, "Name [xx]" gives xx, others the
  // lower-cased name.
  static std::string CodeForName(const std::string& name);

 private:
  std::vector<Language> _languages;
  std::map<std::string, std::vector<std::string>> _terms;
};

// Splits CSV text (RFC 4180: commas, double quotes, "" inside quotes, CRLF or LF rows) into rows of cells.
// Returns false with the 1-based line of an unclosed quote in `errorLine`; `rows` then holds the rows before it.
bool ParseCsv(const std::string& text, std::vector<std::vector<std::string>>& rows, int& errorLine);

}  // namespace localization
