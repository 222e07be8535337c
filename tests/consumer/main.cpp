// Opens the table named on the command line and prints its row and column
// counts. With --create it first makes that table: three columns, two
// rows.
//
//   kvdbf_consumer [--create] TABLE

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "KVDBF.h"

namespace {

bool CreateSample(const std::wstring& path) {
  KVDBF table;
  if (!table.AddColumn(L"NAME", 'C', 10) || !table.AddColumn(L"AGE", 'N', 3) || !table.AddColumn(L"OK", 'L', 1)) {
    return false;
  }
  if (!table.CreateDBF(path)) return false;
  const bool added = table.AddRow(L"Ann        42T") && table.AddRow(L"Bob         7F");
  table.CloseDBF();
  return added;
}

}  // namespace

int main(int argc, char** argv) {
  const bool create = argc == 3 && std::strcmp(argv[1], "--create") == 0;
  if (argc != 2 && !create) {
    std::fputs("usage: kvdbf_consumer [--create] TABLE\n", stderr);
    return 2;
  }
  try {
    const std::wstring path = std::filesystem::path(argv[argc - 1]).wstring();
    if (create && !CreateSample(path)) {
      std::fputs("cannot create the table\n", stderr);
      return 1;
    }
    KVDBF table;
    if (!table.OpenDBF(path)) {
      std::fputs("cannot open the table\n", stderr);
      return 1;
    }
    std::printf("%d rows, %d columns\n", static_cast<int>(table.RowsCount()), static_cast<int>(table.ColumnsCount()));
    table.CloseDBF();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
}
