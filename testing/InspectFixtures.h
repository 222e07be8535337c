// Tables for zentrova-inspect, one per finding, each with what its report
// must say.

#ifndef ZENTROVA_TESTING_INSPECTFIXTURES_H_
#define ZENTROVA_TESTING_INSPECTFIXTURES_H_

#include <filesystem>
#include <string>
#include <vector>

#include "testing/TestSupport.h"

namespace testing_support {

struct InspectCase {
  enum Kind { kFile, kMissing, kDirectory };

  std::string name;
  Kind kind;
  Bytes bytes;                     // the file, for kFile
  std::string json;                // fields the JSON report holds, with these values
  std::vector<std::string> lines;  // lines the text report holds
  int status;                      // the exit status for this table alone
  bool header = true;              // the report describes the header
  Bytes memo = {};                 // a memo file t.dbt beside the table, when not empty
};

std::vector<InspectCase> InspectCases();

// Makes the case's file or folder in folder and returns its path (for
// kMissing, a path where nothing is).
std::filesystem::path PlaceCase(const InspectCase& c, const std::filesystem::path& folder);

}  // namespace testing_support

#endif  // ZENTROVA_TESTING_INSPECTFIXTURES_H_
