// Puts each of the inspection's own cases into FOLDER, under its name, and
// prints the path of each, one a line: the module's tests compare its
// reports with the program's on them.
//
//   place_inspect_cases FOLDER

#include <cstdio>
#include <filesystem>
#include <string>

#include "testing/InspectFixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: place_inspect_cases FOLDER\n", stderr);
    return 64;
  }
  const std::filesystem::path root(argv[1]);
  for (const testing_support::InspectCase& c : testing_support::InspectCases()) {
    const std::filesystem::path folder = root / c.name;
    std::filesystem::create_directories(folder);
    const std::string path = testing_support::PlaceCase(c, folder).string();
    std::printf("%s\n", path.c_str());
  }
  return std::fflush(stdout) == 0 ? 0 : 74;
}
