#include "Cli.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "Batch.h"
#include "Progress.h"
#include "Walk.h"

namespace inspect {

int RunInspect(const std::vector<std::string>& args, bool standard_error_is_terminal) {
  CLI::App app{
      "Says whether zentrova would open each table, and what is wrong with it. Exit status: 0 every table is "
      "sound, 1 some table opens with warnings, 2 some table would not open, 64 usage error.",
      "zentrova-inspect"};
  BatchOptions options;
  unsigned jobs = 0;
  std::vector<std::string> paths;
  app.set_version_flag("--version", std::string("zentrova-inspect ") + ZENTROVA_VERSION);
  app.add_flag("--json", options.Json, "One JSON object per table per line");
  app.add_option("--jobs", jobs, "Tables inspected at once (default: all cores)")->check(CLI::Range(1u, 4096u));
  app.add_flag("--quiet", options.Quiet, "Report only the tables that are not sound");
  app.add_option("PATH", paths, "A table, or a folder searched for .dbf files")->required();

  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : kUsageError;
  }

  options.Jobs = jobs != 0 ? jobs : std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::filesystem::path> roots;
  for (const std::string& path : paths) {
    roots.emplace_back(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
  }
  const std::vector<std::filesystem::path> tables = FindTables(roots);
  Progress progress(standard_error_is_terminal ? stderr : nullptr);
  return RunBatch(tables, options, stdout, progress);
}

}  // namespace inspect
