#include "inspect/Cli.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

#include "cli/Help.h"
#include "inspect/Batch.h"
#include "inspect/PathList.h"
#include "inspect/Progress.h"
#include "inspect/Walk.h"
#include "platform/Process.h"
#include "platform/StandardOutput.h"

namespace inspect {
namespace {

int OutputFailed(const std::error_code& error) {
  std::fprintf(stderr, "zentrova-inspect: cannot write the report: %s\n", platform::SystemMessage(error).c_str());
  return kOutputError;
}

}  // namespace

int RunInspect(const std::vector<std::string>& args, bool standard_error_is_terminal) {
  CLI::App app{"Says whether zentrova would open each table, and what is wrong with it.", "zentrova-inspect"};
  cli::SetUpHelp(app, "[OPTION]... [PATH]...",
                 "  0   every table is sound\n"
                 "  1   every table would open, and some have warnings\n"
                 "  2   some table would not open, or some place could not be searched\n"
                 "  64  the command line cannot be parsed\n"
                 "  66  the list of paths could not be read\n"
                 "  74  the reports could not be written\n");
  BatchOptions options;
  unsigned jobs = 0;
  std::vector<std::string> paths;
  std::string list;
  bool null_separated = false;
  app.add_flag("--json", options.Json, "one JSON object per table per line");
  app.add_option("--jobs", jobs, "tables inspected at once, 1 to 4096 (default: all cores)")
      ->check(CLI::Range(1u, 4096u))
      ->option_text("N");
  app.add_flag("--quiet", options.Quiet, "report only the tables that are not sound");
  const CLI::Option* from =
      app.add_option("--files-from", list, "also the paths in the file LIST, one a line; - for standard input")
          ->option_text("LIST");
  app.add_flag("-0,--null", null_separated, "the paths in LIST end with a zero byte, not a line");
  app.add_option("PATH", paths, "a table, or a folder searched for .dbf files");

  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
    if (paths.empty() && from->count() == 0) throw CLI::RequiredError("PATH or --files-from");
  } catch (const CLI::ParseError& e) {
    return cli::Answer(app, e, kUsageError, kOutputError);
  }

  options.Jobs = jobs != 0 ? jobs : std::max(1u, std::thread::hardware_concurrency());
  // The list before standard output is made to stay taken: a closed
  // standard input is no empty list. The list's file is closed again
  // before, should it have taken a closed standard output's number.
  std::vector<std::filesystem::path> roots;
  for (const std::string& path : paths) roots.push_back(PathOf(path));
  if (from->count() > 0) {
    if (const std::error_code error = ReadPathList(list, null_separated, roots)) {
      std::fprintf(stderr, "zentrova-inspect: cannot read the list of paths: %s\n",
                   platform::SystemMessage(error).c_str());
      return kListError;
    }
  }
  const std::unique_ptr<platform::Output> out = platform::StandardOutput();
  if (out->Failure()) return OutputFailed(out->Failure());
  const std::vector<Found> tables = FindTables(roots);
  Progress progress(standard_error_is_terminal ? stderr : nullptr);
  const int status = RunBatch(tables, options, *out, progress);
  if (!out->Close()) return OutputFailed(out->Failure());
  return status;
}

}  // namespace inspect
