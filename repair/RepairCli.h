// The command line of zentrova-repair, parsed with CLI11; see
// doc/repair.md.

#ifndef ZENTROVA_REPAIR_REPAIRCLI_H_
#define ZENTROVA_REPAIR_REPAIRCLI_H_

#include <string>
#include <vector>

namespace repair {

// Runs the program with args (UTF-8, the program's name first), writing
// the reports to standard output, and returns its exit status: the status
// bits of RepairTable.h of every table together, kUsage alone for a
// command line that cannot be parsed.
int RunRepair(const std::vector<std::string>& args);

}  // namespace repair

#endif  // ZENTROVA_REPAIR_REPAIRCLI_H_
