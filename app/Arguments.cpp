/*
 * Checks command-line text before a command acts on it and maps the result to exit codes. The
 * validators share ReadNumber for parsing and Number for the range shown in help and errors, and
 * they answer with an empty string when the value passes. RunCommandLine ties the steps together:
 * the subcommand names are checked first, then CLI11 parses, and then the chosen runner is called.
 */
#include "app/Arguments.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>

namespace app {

namespace {

std::string Number(double value) {
  std::ostringstream out;
  // Whole values print without a fraction or exponent: 1000000 would otherwise come out of the
  // stream as 1e+06. The 1e15 bound keeps the cast within long long, and infinity fails it and
  // goes to the stream.
  if (value == std::floor(value) && std::fabs(value) < 1e15) out << static_cast<long long>(value);
  else out << value;
  return out.str();
}

// strtod accepts hex floats, "inf" and "nan"; a trailing rest means the text is no number.
bool ReadNumber(const std::string& text, double& value) {
  // strtod skips leading blanks, so " 5" would pass the end check below if it were not refused
  // here.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// The subcommand chain of argv must name known subcommands; CLI11 would only say "not expected".
std::string UnknownSubcommand(CLI::App& cli, int argc, char** argv) {
  // Walks down one level of subcommands per token and stops at the first option, so option values
  // are not taken for subcommand names. It also stops at a command without subcommands, whose
  // remaining tokens are left to CLI11.
  CLI::App* current = &cli;
  for (int i = 1; i < argc; ++i) {
    std::string token = argv[i];
    if (token.empty() || token[0] == '-') break;
    // The empty filter selects all defined subcommands; the overload without arguments would give
    // the parsed ones, and nothing is parsed yet.
    auto subs = current->get_subcommands({});
    if (subs.empty()) break;
    CLI::App* next = nullptr;
    for (CLI::App* sub : subs)
      if (sub->check_name(token)) next = sub;
    if (!next) {
      std::string names;
      for (CLI::App* sub : subs) names += (names.empty() ? "" : ", ") + sub->get_name();
      std::string where = current == &cli ? "" : " of \"" + current->get_name() + "\"";
      return "unknown subcommand \"" + token + "\"" + where + " (one of: " + names + ")";
    }
    current = next;
  }
  return "";
}

}  // namespace

CLI::Validator Within(double min, double max) {
  std::string range = Number(min) + " to " + Number(max);
  return CLI::Validator(
      [min, max, range](std::string& text) -> std::string {
        double value = 0;
        // The finite test has to come first: NaN compares false with both bounds and would pass
        // the range check.
        if (!ReadNumber(text, value) || !std::isfinite(value)) return "\"" + text + "\" is not a finite number";
        if (value < min || value > max) return text + " is out of range (" + range + ")";
        return "";
      },
      "NUMBER in " + range, "Within");
}

CLI::Validator Positive(double max) {
  // With the default max the text leaves out the upper bound, which would be a meaninglessly large
  // number.
  std::string range = "greater than 0" + (max < std::numeric_limits<double>::max() ? ", at most " + Number(max) : std::string());
  return CLI::Validator(
      [max, range](std::string& text) -> std::string {
        double value = 0;
        if (!ReadNumber(text, value) || !std::isfinite(value)) return "\"" + text + "\" is not a finite number";
        if (!(value > 0) || value > max) return text + " is out of range (" + range + ")";
        return "";
      },
      "NUMBER " + range, "Positive");
}

void AddPictureSize(CLI::App& sub, int& width, int& height, const std::string& what) {
  sub.add_option("--width", width, what + " width in pixels")->check(Within(MIN_PICTURE_SIZE, MAX_PICTURE_SIZE));
  sub.add_option("--height", height, what + " height in pixels")->check(Within(MIN_PICTURE_SIZE, MAX_PICTURE_SIZE));
}

CLI::Validator LogLevelName() { return CLI::IsMember({"debug", "info", "warning", "error"}); }

bool ParseIndex(const std::string& text, int& value) {
  // from_chars itself accepts a minus sign, so "-1" is refused here. After that "12" gives 12,
  // while "12a" stops before the end and fails.
  if (text.empty() || text.front() == '-' || text.front() == '+') return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

int RunCommandLine(CLI::App& cli, int argc, char** argv, const std::function<int()>& runChosen) {
  std::string unknown = UnknownSubcommand(cli, argc, argv);
  if (!unknown.empty()) {
    std::cerr << "tovrik: " << unknown << "\nRun with --help for more information.\n";
    return EXIT_USAGE;
  }
  // CLI::Success derives from CLI::ParseError, so it must be caught first, or --help would end
  // with EXIT_USAGE.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    cli.exit(e);  // prints the reason and the hint in CLI11's words
    return EXIT_USAGE;
  }
  try {
    return runChosen();
  } catch (const UsageError& e) {
    std::cerr << "tovrik: " << e.what() << "\n";
    return EXIT_USAGE;
  }
}

}  // namespace app
