// What the two tools' command lines share, over CLI11: the help written
// as zentrova's own (the usage, the options with the values named as the
// documents name them, the exit statuses, within 80 columns), and the
// answer to --help, --version and a command line that cannot be parsed.

#ifndef ZENTROVA_CLI_HELP_H_
#define ZENTROVA_CLI_HELP_H_

#include <CLI/CLI.hpp>
#include <string>

namespace cli {

// The widest line of the help.
inline constexpr size_t kHelpWidth = 80;

// The help of an app: "Usage: NAME SYNOPSIS", the app's description, each
// option a line ("  -0, --null", "      --jobs N": the names, then the
// option's option_text, the value's name, with no space before one that
// starts with "="), the positionals first and --help and --version last,
// each description wrapped beside its name, then the app's footer as it
// is. Descriptions wrap at kHelpWidth; the footer's lines are the
// caller's to keep within it.
class HelpFormatter final : public CLI::FormatterBase {
 public:
  explicit HelpFormatter(std::string synopsis) : synopsis_(std::move(synopsis)) {}

  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;

 private:
  std::string synopsis_;
};

// Gives app the help of HelpFormatter with synopsis after its name, the
// options --help (and -h) and --version (answering "NAME VERSION"), and
// exit_statuses ("Exit status:" and a line for each) as its footer.
void SetUpHelp(CLI::App& app, const std::string& synopsis, const std::string& exit_statuses);

// The exit status for error, thrown by app's parse: for --help or
// --version, 0 once the help or the version is written to standard
// output, else output_status with a line on standard error saying why;
// for any other error, usage_status, with the program's name, the error
// and where to look further on standard error.
int Answer(const CLI::App& app, const CLI::ParseError& error, int usage_status, int output_status);

}  // namespace cli

#endif  // ZENTROVA_CLI_HELP_H_
