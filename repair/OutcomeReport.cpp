/*
 * Turns the outcome of one table's repair into text for people or into one line of JSON. Both
 * forms read the same plan and take the remaining problems from Left, so they agree on what is
 * still wrong. Both also drop mends and cuts once the plan has a refusal, and report the result's
 * files and the second diagnosis only when something was written. Nothing here changes the outcome
 * or touches the table.
 */
#include "repair/OutcomeReport.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "diagnosis/Findings.h"
#include "diagnosis/Names.h"
#include "diagnosis/ReportText.h"
#include "platform/Process.h"

namespace repair {
namespace {

using nlohmann::json;

// The problem the plan leaves for an original that cannot be opened for
// writing.
constexpr std::string_view kReadOnlyProblem = "read-only";

std::string Name(const std::wstring& path) { return platform::NameBytes(path); }

// The warnings follow the verdict on the same line: none gives ", no warnings", while a and b give
// ", warnings: a, b". A refused table can have warnings too, so they are added in either case.
std::string Verdict(const inspect::TableReport& report) {
  std::string text = report.Refused == inspect::Refusal::kNone
                         ? "zentrova: 1"
                         : "zentrova: 0 (" + std::string(inspect::RefusalText(report.Refused)) + ")";
  const auto warnings = inspect::TableWarnings(report);
  if (warnings.empty()) return text + ", no warnings";
  for (size_t i = 0; i < warnings.size(); ++i) text += std::string(i == 0 ? ", warnings: " : ", ") += warnings[i];
  return text;
}

json Diagnosis(const inspect::TableReport& report) {
  json warnings = json::array();
  for (const std::string_view w : inspect::TableWarnings(report)) warnings.push_back(std::string(w));
  return {
      {"opens", report.Refused == inspect::Refusal::kNone},
      {"refusal", report.Refused == inspect::Refusal::kNone ? json(nullptr)
                                                            : json(std::string(inspect::RefusalName(report.Refused)))},
      {"status", inspect::Status(report)},
      {"warnings", std::move(warnings)}};
}

json Problems(const std::vector<Problem>& problems) {
  json list = json::array();
  // The inner pairs make each entry an object with two keys, since the JSON library reads a list
  // of pairs that start with strings as an object.
  for (const Problem& p : problems) list.push_back({{"what", p.What}, {"reason", p.Reason}});
  return list;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// What the mends leave: a written result is itself the table whose
// problems are reported, and a new output of a read-only original is
// writable.
std::vector<Problem> Left(const Outcome& o) {
  // A copy, so the plan itself keeps the read-only problem even when the report drops it.
  std::vector<Problem> left = o.Mends.Left;
  if (o.Written && o.After.Refused != inspect::Refusal::kReadOnly) {
    std::erase_if(left, [](const Problem& p) { return p.What == kReadOnlyProblem; });
  }
  return left;
}

}  // namespace

std::string HexBytes(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    char pair[4];
    // The cast matters where char is signed: byte FF would otherwise reach the format as a
    // negative int and print as eight digits, too long for the buffer. The two bytes 0D and 1A
    // come out as "0D 1A".
    std::snprintf(pair, sizeof pair, "%02X", static_cast<uint8_t>(c));
    if (!text.empty()) text += ' ';
    text += pair;
  }
  return text;
}

std::string OutcomeText(std::string_view path, const Outcome& o) {
  std::string text = inspect::ShownText(path) + "\n";
  // Lines that tell of a problem start with "! ", the others with two spaces. The line passes
  // through ShownText before its line break is added, so callers give raw text without one.
  const auto add = [&text](bool problem, const std::string& line) {
    text += (problem ? "! " : "  ") + inspect::ShownText(line) + "\n";
  };
  const Plan& plan = o.Mends;
  // True for whatever was not written, a run that ended in an error included, so its mends read
  // "would mend".
  const bool dry = !o.Written;
  for (const Mend& m : plan.Mends) {
    // A refusal means nothing is written, so mends that were planned beside it are not listed as
    // if they would happen.
    if (!plan.Refusals.empty()) break;
    // Without this an insertion would show nothing before the arrow. Old byte 03 and new byte 02
    // at offset 4 read "at 4: 03 -> 02".
    const std::string old_bytes = m.Old.empty() ? "(none)" : HexBytes(m.Old);
    add(false, std::string(dry ? "would mend " : "mended ") + m.What + " at " + std::to_string(m.Offset) + ": " +
                   old_bytes + " -> " + HexBytes(m.New) + " (" + m.Text + ")");
  }
  if (plan.Refusals.empty()) {
    for (const Range& cut : plan.Table.Cuts) {
      add(false, std::string(dry ? "would cut " : "cut ") +
                     inspect::CountText(static_cast<int64_t>(cut.Length), "byte") + " at " +
                     std::to_string(cut.Offset) + " to the side file");
    }
  }
  for (const Problem& p : plan.Refusals) add(true, "cannot mend " + p.What + ": " + p.Reason);
  const std::vector<Problem> left = Left(o);
  for (const Problem& p : left) add(true, "left as it is " + p.What + ": " + p.Reason);
  if (!o.Error.empty()) add(true, "error: " + o.Error);
  // Said only when there is no error, mend, refusal or remaining problem; any of these has already
  // had its own line.
  if (o.Error.empty() && plan.Mends.empty() && plan.Refusals.empty() && left.empty()) add(false, "nothing to mend");
  if (o.Written) {
    std::string line = "written: " + Name(o.Result.Result);
    if (!o.Result.Backup.empty()) line += ", the original kept as " + Name(o.Result.Backup);
    if (!o.Result.CutFile.empty()) line += ", the cut bytes in " + Name(o.Result.CutFile);
    add(false, line);
    if (!o.Result.NotKept.empty()) add(true, "not kept: " + Joined(o.Result.NotKept));
  } else if (plan.Writes() && o.Error.empty()) {
    // Needs a plan that would write and no error, so that a failed write is not reported as a dry
    // run.
    add(false, "dry run: nothing written");
  }
  // Left out when the header was never read and no refusal explains why, as there is then no
  // diagnosis to show.
  if (o.Before.HeaderRead || o.Before.Refused != inspect::Refusal::kNone) add(false, "before: " + Verdict(o.Before));
  // The line is marked as a problem when the status has the kLeft bit, whatever the verdict's own
  // words say.
  if (o.Written) add((o.Status & kLeft) != 0, "after: " + Verdict(o.After));
  return text + "\n";
}

std::string OutcomeJson(std::string_view path, const Outcome& o) {
  const Plan& plan = o.Mends;
  json mends = json::array();
  json cuts = json::array();
  if (plan.Refusals.empty()) {
    for (const Mend& m : plan.Mends) {
      mends.push_back({{"what", m.What},
                       {"offset", m.Offset},
                       {"old", HexBytes(m.Old)},
                       {"new", HexBytes(m.New)},
                       {"text", m.Text}});
    }
    for (const Range& cut : plan.Table.Cuts) cuts.push_back({{"offset", cut.Offset}, {"length", cut.Length}});
  }
  // The keys are the same for every outcome: "written" and "after" start as null and are filled in
  // below only after a write, so a reader can test them for null.
  json j = {{"path", std::string(path)},
            {"status", o.Status},
            {"mends", std::move(mends)},
            {"cuts", std::move(cuts)},
            {"refusals", Problems(plan.Refusals)},
            {"left", Problems(Left(o))},
            {"error", o.Error.empty() ? json(nullptr) : json(o.Error)},
            {"written", nullptr},
            {"before", Diagnosis(o.Before)},
            {"after", nullptr}};
  if (o.Written) {
    // A backup or side file that was not made has an empty path, which becomes null rather than an
    // empty string.
    j["written"] = {{"result", Name(o.Result.Result)},
                    {"backup", o.Result.Backup.empty() ? json(nullptr) : json(Name(o.Result.Backup))},
                    {"cut", o.Result.CutFile.empty() ? json(nullptr) : json(Name(o.Result.CutFile))},
                    {"backup_copied", o.Result.BackupCopied},
                    {"not_kept", o.Result.NotKept}};
    j["after"] = Diagnosis(o.After);
  }
  // An indent of -1 keeps the object on one line, ended by the line break. Paths and messages may
  // hold bytes that are not valid UTF-8; the replace handler puts a replacement character there,
  // where the default would throw.
  return j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace repair
