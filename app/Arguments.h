#pragma once
#include <limits>
#include <stdexcept>
#include <string>

#include <CLI/CLI.hpp>

// Checked command-line arguments shared by every subcommand: ranges for numbers, names for
// enumerations, and one rule for exit codes.
namespace app {

// Exit codes of every subcommand (also listed in --help and the README).
constexpr int EXIT_OK = 0;
constexpr int EXIT_RUNTIME = 1;  // the command ran and failed (a level lost its check, a store unreadable)
constexpr int EXIT_USAGE = 2;    // the arguments were wrong; nothing ran

// A bad argument that only shows once the command knows more (a level number past the shipped levels, a
// scene index with no scene). Thrown from a command's runner; main prints "tovrik: " + what() and exits
// EXIT_USAGE.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A finite number in [min, max]. Applies to integer and floating options (and to each value of a list
// option); "nan", "inf" and values that do not fit the option's type are refused by name.
CLI::Validator Within(double min, double max);
// A finite number greater than zero and at most max.
CLI::Validator Positive(double max = std::numeric_limits<double>::max());

// Picture sizes a window or capture may have (a 1-pixel capture made the GIF encoder spin).
constexpr int MIN_PICTURE_SIZE = 16;
constexpr int MAX_PICTURE_SIZE = 8192;
// Virtual-clock frame rates and run lengths the headless commands accept.
constexpr double MAX_FPS = 1000.0;
constexpr double MAX_GAME_SECONDS = 24 * 3600.0;

// Adds --width and --height with the picture-size range.
void AddPictureSize(CLI::App& sub, int& width, int& height, const std::string& what = "Picture");

// The --log-level names.
CLI::Validator LogLevelName();

// Parses a whole number that must fit an int (no sign, no spaces). False when the text is not one.
bool ParseIndex(const std::string& text, int& value);

// Runs the command line: parses (usage errors and unknown subcommands exit EXIT_USAGE with the reason on
// stderr; --help and --version exit 0), then calls the chosen runner and turns a UsageError into
// EXIT_USAGE.
int RunCommandLine(CLI::App& cli, int argc, char** argv, const std::function<int()>& runChosen);

}  // namespace app
