// The mends of one table, made from the inspection's diagnosis and the
// file's own bytes: each only where those bytes leave no doubt what is
// right. doc/repair.md describes every mend and every refusal.

#ifndef ZENTROVA_REPAIR_PLAN_H_
#define ZENTROVA_REPAIR_PLAN_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "diagnosis/Inspect.h"
#include "platform/Env.h"
#include "repair/Items.h"
#include "repair/MendedTable.h"

namespace repair {

// What to do with records whose flag is neither ' ' nor '*'.
enum class OddFlags { kRefuse, kLive, kDeleted };

// PlanOptions::CodePage for the code page the inspection's weighing of the
// text suggests; a table it suggests none for, or one no language driver
// declares, is refused.
constexpr int kAutoCodePage = -1;

// Which count to take where the header counts fewer records than the file
// holds whole: the bytes cannot tell records appended after the count was
// written from the leftovers of a compaction that never shortened the file.
enum class CountFrom {
  kRefuse,  // refuse, naming both readings and the evidence for each
  kHeader,  // keep the header's records; the rest goes to the side file
  kFile,    // take every whole record
};

struct PlanOptions {
  bool EndMarker = false;  // give a table without an end marker one
  int CodePage = 0;        // set the language driver to this code page's; 0: leave it; kAutoCodePage
  OddFlags Odd = OddFlags::kRefuse;
  CountFrom Count = CountFrom::kRefuse;
  unsigned Threads = 1;     // the most threads that read a big table's records at once
  bool NulPadding = false;  // turn the zero bytes after the numbers of N and F cells into blanks
};

// One change: what it mends, where, and the bytes before and after. A
// change that inserts has Old empty; one that cuts off has New empty.
struct Mend {
  std::string What;     // the inspection's name of the warning it mends, e.g. "record-count"
  uint64_t Offset = 0;  // in the original file
  std::string Old;
  std::string New;
  std::string Text;  // the mend in a few words for people
};

// A problem the repair does not mend, and why.
struct Problem {
  std::string What;    // e.g. "odd-flags"
  std::string Reason;  // in a few words for people
};

struct Plan {
  std::vector<Mend> Mends;
  // Problems that stop the repair: nothing is written while there is one.
  std::vector<Problem> Refusals;
  // Problems the mends leave as they are, which do not stop them.
  std::vector<Problem> Left;
  MendedTable Table;  // the mended table; meaningful when Writes()

  bool Writes() const { return Refusals.empty() && !Mends.empty(); }

  // Notes the mend item at offset, old bytes becoming replacement, its
  // sentence filled with values.
  void AddMend(Item item, uint64_t offset, std::string old, std::string replacement,
               std::initializer_list<std::string> values = {});
  // Notes the refusal or the problem left item, by its kind, its sentence
  // filled with values.
  void AddProblem(Item item, std::initializer_list<std::string> values = {});
};

// The language driver byte that declares code_page, 0 when no known driver
// does. Where several do, the one FoxPro marks the code page with (for
// 866 the table class's own), else the lowest.
uint8_t DriverOf(int code_page);

// Makes the plan for the table open as file (which must take reads from
// several threads at once when options.Threads is above 1) that report
// describes: InspectTable's diagnosis of it, which must have read its
// header, and whose look for the memo file the plan takes. Reads the file
// where the mends need its bytes. Throws std::system_error when the file
// cannot be read, std::runtime_error when it is no longer what report
// describes.
Plan MakePlan(platform::File& file, const inspect::TableReport& report, const PlanOptions& options);

}  // namespace repair

#endif  // ZENTROVA_REPAIR_PLAN_H_
