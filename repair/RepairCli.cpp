/*
 * Turns a command line into RepairOptions, runs RepairTable on the named tables in turn and writes
 * a report for each, as text or JSON. Parsing and the checks on option values come first, and a
 * command line that fails them returns before a table is opened. After that, a table's status does
 * not stop the loop: its bits are gathered into the exit status, to which a report that could not
 * be written adds its own.
 */
#include "repair/RepairCli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "cli/Help.h"
#include "platform/Process.h"
#include "platform/StandardOutput.h"
#include "repair/OutcomeReport.h"
#include "repair/RepairTable.h"
#include "repair/Writer.h"

namespace repair {
namespace {

// Going through char8_t makes the path constructor read the bytes as UTF-8. Plain char would be
// read in the platform's narrow encoding, which on Windows need not be UTF-8.
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

}  // namespace

int RunRepair(const std::vector<std::string>& args) {
  CLI::App app{
      "Mends what zentrova-inspect finds in each table where the file's own bytes say what is right, and refuses "
      "the rest. Without --in-place or --output it writes nothing: it prints the mends it would make.",
      "zentrova-repair"};
  cli::SetUpHelp(app, "[OPTION]... TABLE...",
                 "  0   nothing to mend\n"
                 "  1   something mended, or in a dry run would be\n"
                 "  4   problems left that cannot be mended\n"
                 "  8   a table or an output that could not be read or written\n"
                 "  16  the command line cannot be parsed\n"
                 "  The bits add up over the tables of one run: 5 is a mend and a problem left.\n");
  // CLI11 holds references to these variables and fills them during parse, so they must outlive
  // it. The strings for words, such as odd and count_from, stay empty when their option is not
  // given, and are turned into enum values afterwards.
  RepairOptions options;
  bool dry_run = false;
  bool json = false;
  bool in_place = false;
  std::string output;
  std::string backup = ".bak";
  std::string odd;
  std::string count_from;
  std::vector<std::string> tables;
  app.add_flag("--dry-run", dry_run, "print the mends and write nothing");
  app.add_flag("--json", json, "one JSON object per table per line");
  auto* in_place_flag =
      app.add_flag("--in-place", in_place, "replace each table by its mended table, the original kept as a backup");
  // A CLI11 check returns the error text, and an empty string accepts the value; the lambdas below
  // keep to the same rule.
  const auto not_empty = [](const std::string& value) { return value.empty() ? "must not be empty" : ""; };
  auto* output_option = app.add_option("--output", output, "write the mended table to NEW, a new file; one table only")
                            ->excludes(in_place_flag)
                            ->check(not_empty)
                            ->option_text("NEW");
  app.add_flag("--force", options.Force, "with --output: replace a normal file named NEW")->needs(output_option);
  app.add_option("--backup", backup, "with --in-place: the backup is TABLE and SUFFIX (default .bak)")
      ->needs(in_place_flag)
      ->check([](const std::string& value) {
        // The suffix is tested after the same conversion that later fills BackupSuffix, so what is
        // checked is what is used.
        return GoodSuffix(platform::FileName(PathOf(value)))
                   ? std::string()
                   : "must not be empty, hold a separator or be the side file's .cut";
      })
      ->option_text("SUFFIX");
  app.add_flag("--end-marker", options.Plan.EndMarker, "give a table without an end marker one");
  std::string code_page;
  app.add_option("--code-page", code_page,
                 "declare code page N in the language driver byte; auto: the one the inspection suggests for the "
                 "table's text")
      ->check([](const std::string& value) {
        // DriverOf gives 0 for a page that no driver declares, so such a number is turned down
        // during parsing, with the same message as text that is not a number.
        int number = 0;
        return value == "auto" || (CLI::detail::lexical_cast(value, number) && DriverOf(number) != 0)
                   ? std::string()
                   : "no language driver declares code page " + value;
      })
      ->option_text("N|auto");
  app.add_flag("--nul-padding", options.Plan.NulPadding,
               "Turn the zero bytes after the numbers of N and F cells into blanks");
  app.add_option("--odd-flags", odd, "records flagged neither ' ' nor '*' become live or deleted")
      ->check(CLI::IsMember({"live", "deleted"}))
      ->option_text("=live|deleted");
  app.add_option("--count-from", count_from,
                 "where the header counts fewer records than the file holds: keep the header's, or take the file's")
      ->check(CLI::IsMember({"header", "file"}))
      ->option_text("=header|file");
  app.add_option("TABLE", tables, "a table to repair")->required();

  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    // CLI11 takes "--backup=" for an option whose value is the next
    // argument.
    for (size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
      // The scan begins after the program name and stops at "--", since what follows is positional
      // and a table may bear such a name. Throwing inside the try sends these errors through the
      // same answer as CLI11's own.
      if (args[i] == "--backup=") throw CLI::ValidationError("--backup", "the suffix is empty");
      if (args[i] == "--output=") throw CLI::ValidationError("--output", "the name is empty");
    }
    app.parse(static_cast<int>(argv.size()), argv.data());
    // This has to wait for parse, because the tables may come after --output on the command line.
    if (!output.empty() && tables.size() > 1) throw CLI::ValidationError("--output", "takes one table only");
  } catch (const CLI::ParseError& e) {
    // CLI11 derives its request for help from ParseError too, so this path serves help as well as
    // real errors.
    return cli::Answer(app, e, kUsage, kOperational);
  }
  // A big table's records are read on every core.
  options.Plan.Threads = std::max(1u, std::thread::hardware_concurrency());
  if (code_page == "auto") {
    options.Plan.CodePage = kAutoCodePage;
  } else if (!code_page.empty()) {
    // The value passed the option's check, so it converts again here; without the option CodePage
    // keeps its 0, which leaves the driver byte alone.
    CLI::detail::lexical_cast(code_page, options.Plan.CodePage);  // checked above
  }
  // IsMember let through only the listed words, so the last branch means the option was not given.
  options.Plan.Odd = odd == "live" ? OddFlags::kLive : odd == "deleted" ? OddFlags::kDeleted : OddFlags::kRefuse;
  options.Plan.Count = count_from == "header" ? CountFrom::kHeader
                       : count_from == "file" ? CountFrom::kFile
                                              : CountFrom::kRefuse;
  options.BackupSuffix = platform::FileName(PathOf(backup));
  options.Output = platform::FileName(PathOf(output));
  // dry_run is tested first, so it wins over --in-place and --output when given along with either.
  // Those two exclude each other, so their order here does not matter.
  options.Mode = dry_run           ? WriteMode::kDryRun
                 : in_place        ? WriteMode::kInPlace
                 : !output.empty() ? WriteMode::kOutput
                                   : WriteMode::kDryRun;

  // Before any table is opened: on Linux a closed standard output is
  // taken by /dev/null, so that no table gets its number.
  const std::unique_ptr<platform::Output> out = platform::StandardOutput();
  int status = 0;
  for (const std::string& table : tables) {
    const Outcome outcome = RepairTable(platform::NativeFileSystem(), PathOf(table), options);
    // The bits are or-ed, not added: two mended tables give 1, not 2.
    status |= outcome.Status;
    out->Write(json ? OutcomeJson(table, outcome) : OutcomeText(table, outcome));
  }
  // The loop does not look at how its writes went, so a broken output shows up here, after the
  // tables have been worked on. The message goes to standard error, and the tables' own bits are
  // kept.
  if (!out->Close()) {
    std::fprintf(stderr, "zentrova-repair: the report could not be written: %s\n",
                 platform::SystemMessage(out->Failure()).c_str());
    status |= kOperational;
  }
  return status;
}

}  // namespace repair
