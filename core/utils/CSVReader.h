#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

// A value of a CSV record: an integer when the text parses as a 32-bit integer, else a float when it
// parses as one, else the text.
using CSVValue = std::variant<int32_t, float, std::string>;
// One record: column name -> value.
using CSVRecord = std::map<std::string, CSVValue>;

// Reads a comma-separated text resource into records: the first line names the columns, every further line
// whose first field is not empty is one record.
class CSVReader {
 public:
  // Splits the text into lines.
  static constexpr const char* LINE_SPLIT_RE = "\\r\\n|\\n\\r|\\n|\\r";
  // Splits a line at every comma outside double-quoted text (an even number of quotes follows it).
  static constexpr const char* SPLIT_RE = ",(?=(?:[^\"]*\"[^\"]*\")*(?![^\"]*\"))";
  // Removed from both ends of each value.
  static constexpr char TRIM_CHARS = '"';

  // Records of the text resource at `file` (resource path without extension). A missing resource is
  // logged and gives an empty list.
  static std::vector<CSVRecord> Read(const std::string& file);
  // The same for text already in memory.
  static std::vector<CSVRecord> ReadText(const std::string& text);

  // One line split at commas outside quotes (the SPLIT_RE rule), fields as they are.
  static std::vector<std::string> SplitLine(const std::string& line);
  // A field converted as Read converts values (quotes trimmed, backslashes removed).
  static CSVValue ParseValue(const std::string& field);
};
