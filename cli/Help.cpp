/*
 * Builds the help text and turns a CLI11 parse error into an exit status. SetUpHelp must run
 * before parsing: it installs the formatter and the flags whose exceptions Answer later receives.
 * For --help, Answer calls app.help(), which reaches make_help, and that joins the lines
 * OptionLine makes from Label and Wrapped.
 */
#include "cli/Help.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Process.h"
#include "platform/StandardOutput.h"

namespace cli {
namespace {

// Where an option's description starts; a longer name puts it on a line
// of its own.
constexpr size_t kDescriptionColumn = 26;

// The words of text, wrapped to lines of at most kHelpWidth columns, each
// but the first starting with indent spaces (the first continues a line
// already start columns long); every line ends with a line feed.
std::string Wrapped(std::string_view text, size_t start, size_t indent) {
  std::string out;
  size_t column = start;
  bool first = true;
  while (!text.empty()) {
    const size_t skip = text.find_first_not_of(' ');
    // Only spaces are left, so trailing blanks add nothing; empty text still yields one line feed.
    if (skip == std::string_view::npos) break;
    text.remove_prefix(skip);
    const size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    // A line may fill all 80 columns: at column 74 a 5-letter word still fits (74 + 1 + 5), a
    // 6-letter one wraps. The first word never wraps, and an overlong word is kept whole.
    if (!first && column + 1 + word.size() > kHelpWidth) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
  }
  return out + "\n";
}

// "  -0, --null", "      --jobs N", "  PATH".
std::string Label(const CLI::Option& option) {
  std::string label = "  ";
  if (option.get_positional()) return label + option.get_name(true, false);
  const std::vector<std::string>& shorts = option.get_snames();
  // Four spaces take the place of "-0, " so that long names line up.
  label += shorts.empty() ? "    " : "-" + shorts.front() + ", ";
  // Every option that is not positional needs a long name, as front() must not be called on an
  // empty list.
  label += "--" + option.get_lnames().front();
  const std::string& value = option.get_option_text();
  if (!value.empty()) label += (value.front() == '=' ? "" : " ") + value;
  return label;
}

std::string OptionLine(const CLI::Option& option) {
  std::string label = Label(option);
  // At least two spaces must separate label and description: 24 characters still share the line,
  // 25 do not.
  if (label.size() + 2 > kDescriptionColumn) {
    label += "\n" + std::string(kDescriptionColumn, ' ');
  } else {
    label.resize(kDescriptionColumn, ' ');
  }
  return label + Wrapped(option.get_description(), kDescriptionColumn, kDescriptionColumn);
}

}  // namespace

std::string HelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode /*mode*/) const {
  std::string help = "Usage: " + name + " " + synopsis_ + "\n";
  help += Wrapped(app->get_description(), 0, 0) + "\nOptions:\n";
  const CLI::Option* help_flag = app->get_help_ptr();
  // Gives null when the app has no such option, which the last loop checks for.
  const CLI::Option* version_flag = app->get_option_no_throw("--version");
  for (const bool positional : {true, false}) {
    for (const CLI::Option* option : app->get_options()) {
      if (option->get_positional() != positional || option == help_flag || option == version_flag) continue;
      help += OptionLine(*option);
    }
  }
  for (const CLI::Option* option : {help_flag, version_flag}) {
    if (option != nullptr) help += OptionLine(*option);
  }
  return help + "\n" + app->get_footer();
}

void SetUpHelp(CLI::App& app, const std::string& synopsis, const std::string& exit_statuses) {
  app.formatter(std::make_shared<HelpFormatter>(synopsis));
  app.set_help_flag("-h,--help", "print this help and exit");
  // The name is read here, so the app must have been given it before this call.
  app.set_version_flag("--version", app.get_name() + " " + ZENTROVA_VERSION, "print the version and exit");
  app.footer("Exit status:\n" + exit_statuses);
}

int Answer(const CLI::App& app, const CLI::ParseError& error, int usage_status, int output_status) {
  const std::string& name = app.get_name();
  const bool help = dynamic_cast<const CLI::CallForHelp*>(&error) != nullptr;
  const bool version = dynamic_cast<const CLI::CallForVersion*>(&error) != nullptr;
  if (!help && !version) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", name.c_str(), error.what(), name.c_str());
    return usage_status;
  }
  const std::unique_ptr<platform::Output> out = platform::StandardOutput();
  // For --version, what() carries the version string set in SetUpHelp.
  out->Write(help ? app.help() : std::string(error.what()) + "\n");
  // Success is decided by Close, so output that could not be written does not exit with 0.
  if (out->Close()) return 0;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", name.c_str(),
               platform::SystemMessage(out->Failure()).c_str());
  return output_status;
}

}  // namespace cli
