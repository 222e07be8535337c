/*
 * Turns a command line into one batch run and an exit status. The arguments are parsed, the list
 * of paths is opened if asked for, standard output is taken, and a source of tables chosen by the
 * options goes to RunBatch, whose highest report status is the result. A failed parse, list, write
 * or allocation during the run returns a status of its own instead. Once the run has begun, out is
 * closed before returning, so that finished reports are not held back.
 */
#include "inspect/Cli.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "cli/Help.h"
#include "inspect/Batch.h"
#include "inspect/PathList.h"
#include "inspect/Progress.h"
#include "inspect/TableSource.h"
#include "inspect/Walk.h"
#include "inspect/WalkedTables.h"
#include "platform/Process.h"
#include "platform/StandardOutput.h"

namespace inspect {
namespace {

int ListFailed(const ListError& error) {
  std::fprintf(stderr, "zentrova-inspect: cannot read the list of paths: %s\n",
               platform::SystemMessage(error.code()).c_str());
  return kListError;
}

int OutputFailed(const std::error_code& error) {
  std::fprintf(stderr, "zentrova-inspect: cannot write the report: %s\n", platform::SystemMessage(error).c_str());
  return kOutputError;
}

// The help text, the validator's "1..4096" and the message in JobsError spell this number out, and
// JobsOf admits four digits because of it: change them together.
constexpr unsigned kMostJobs = 4096;

// The number of jobs written as a plain decimal number, 0 when it is not
// one: no sign, blank, leading zero, base prefix or exponent.
unsigned JobsOf(const std::string& text) {
  // Four digits at most keep the sum below 10000, so it cannot overflow; "4097" gets past here and
  // is turned down by the last line.
  if (text.empty() || text.size() > 4 || text.front() == '0') return 0;
  unsigned jobs = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    jobs = jobs * 10 + static_cast<unsigned>(c - '0');
  }
  return jobs <= kMostJobs ? jobs : 0;
}

// A CLI11 validator accepts a value by returning an empty string; any other string is the error
// shown.
std::string JobsError(std::string& text) {
  return JobsOf(text) != 0 ? "" : "Value " + text + " is not a whole number from 1 to 4096";
}

}  // namespace

// The first of args must be the program's name, since CLI11 skips argv[0] when it parses.
int RunInspect(const std::vector<std::string>& args, bool standard_error_is_terminal, bool output_on_that_terminal) {
  CLI::App app{"Says whether zentrova would open each table, and what is wrong with it.", "zentrova-inspect"};
  cli::SetUpHelp(app, "[OPTION]... [PATH]...",
                 "  0   every table is sound\n"
                 "  1   every table would open, and some have warnings\n"
                 "  2   some table would not open, or some place could not be searched\n"
                 "  64  the command line cannot be parsed\n"
                 "  66  the list of paths could not be read\n"
                 "  74  the reports could not be written\n"
                 "  75  memory ran short even for one table alone\n");
  BatchOptions options;
  std::string jobs;
  std::vector<std::string> paths;
  std::string list;
  bool null_separated = false;
  app.add_flag("--json", options.Json, "one JSON object per table per line");
  app.add_option("--jobs", jobs, "tables inspected at once, 1 to 4096 (default: all cores)")
      ->check(CLI::Validator(JobsError, "1..4096"))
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
    // Either source of paths will do, so neither option can be marked required by itself; thrown
    // here, the error takes the same way out as CLI11's own.
    if (paths.empty() && from->count() == 0) throw CLI::RequiredError("PATH or --files-from");
  } catch (const CLI::ParseError& e) {
    return cli::Answer(app, e, kUsageError, kOutputError);
  }

  // The validator has already refused what JobsOf turns into 0, and hardware_concurrency may
  // return 0 when it cannot tell: Jobs is at least 1 either way, as RunBatch needs.
  options.Jobs = !jobs.empty() ? JobsOf(jobs) : std::max(1u, std::thread::hardware_concurrency());
  // The list is opened before standard output is made to stay taken: a
  // closed standard input is no empty list.
  std::vector<std::filesystem::path> roots;
  for (const std::string& path : paths) roots.push_back(PathOf(path));
  std::optional<PathList> listed;
  try {
    if (from->count() > 0) listed.emplace(PathList::Open(list, null_separated));
  } catch (const ListError& e) {
    return ListFailed(e);
  }
  const std::unique_ptr<platform::Output> out = platform::StandardOutput();
  if (out->Failure()) return OutputFailed(out->Failure());
  int status = 0;
  try {
    std::unique_ptr<TableSource> tables;
    // With a list, the folders among the arguments are searched to the end before the first table
    // is inspected.
    if (listed) {
      tables = std::make_unique<ListedTables>(FindTables(roots), *listed);
    } else if (options.Jobs > 1) {
      // The search goes on while the tables found first are inspected.
      tables = std::make_unique<WalkedTables>(roots, options.Jobs);
    } else {
      tables = std::make_unique<TableList>(FindTables(roots));
    }
    Progress progress(standard_error_is_terminal ? stderr : nullptr);
    if (output_on_that_terminal) progress.ShareTerminalWith(*out);
    status = RunBatch(*tables, options, *out, progress);
  } catch (const ListError& e) {
    // The reports of the paths before the failed read are out; none after.
    out->Close();
    return ListFailed(e);
  } catch (const std::bad_alloc&) {
    // What was made goes out; the run is not the whole answer.
    out->Close();
    // A fixed string, where the other messages build a std::string that would need memory.
    std::fputs("zentrova-inspect: out of memory\n", stderr);
    return kOutOfMemory;
  }
  // RunBatch returns normally when a write fails, so a lost report shows only here, and then
  // outweighs the status of the tables.
  if (!out->Close()) return OutputFailed(out->Failure());
  return status;
}

}  // namespace inspect
