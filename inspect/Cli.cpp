#include "inspect/Cli.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>
#include <thread>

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
  CLI::App app{
      "Says whether zentrova would open each table, and what is wrong with it. Exit status: 0 every table is "
      "sound, 1 some table opens with warnings, 2 some table would not open or a folder could not be searched, 64 "
      "usage error, 66 the list of paths could not be read, 74 the output could not be written.",
      "zentrova-inspect"};
  BatchOptions options;
  unsigned jobs = 0;
  std::vector<std::string> paths;
  std::string list;
  bool null_separated = false;
  app.set_version_flag("--version", std::string("zentrova-inspect ") + ZENTROVA_VERSION);
  app.add_flag("--json", options.Json, "One JSON object per table per line");
  app.add_option("--jobs", jobs, "Tables inspected at once (default: all cores)")->check(CLI::Range(1u, 4096u));
  app.add_flag("--quiet", options.Quiet, "Report only the tables that are not sound");
  const CLI::Option* from =
      app.add_option("--files-from", list, "Also the paths in this file, one a line; - for standard input");
  app.add_flag("-0,--null", null_separated, "The paths in the --files-from file end with a zero byte, not a line");
  app.add_option("PATH", paths, "A table, or a folder searched for .dbf files");

  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
    if (paths.empty() && from->count() == 0) throw CLI::RequiredError("PATH or --files-from");
  } catch (const CLI::ParseError& e) {
    if (app.exit(e) != 0) return kUsageError;
    // The help or the version went to standard output.
    std::cout.flush();
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || std::fclose(stdout) != 0) {
      return OutputFailed(std::error_code(errno, std::generic_category()));
    }
    return 0;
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
