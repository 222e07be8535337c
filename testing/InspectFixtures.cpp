#include "testing/InspectFixtures.h"

namespace testing_support {
namespace {

// Two columns, 9 bytes a record, the header 97 bytes long; the second
// record is marked deleted; the end marker at 115, the file 116 bytes.
TableLayout Sound() { return {{{"NAME", 'C', 5, 0, ' '}, {"AGE", 'N', 3}}, {" Ann   42", "*Bob    7"}}; }

Bytes With(Bytes bytes, size_t offset, char value) {
  bytes.at(offset) = value;
  return bytes;
}

TableLayout ManyColumns(int count) {
  TableLayout layout;
  for (int i = 1; i <= count; ++i) layout.columns.push_back({"C" + std::to_string(i), 'C', 1});
  return layout;
}

}  // namespace

std::vector<InspectCase> InspectCases() {
  const Bytes sound = BuildTable(Sound());
  const Bytes unmarked = sound.substr(0, sound.size() - 1);

  TableLayout count_high = Sound();
  count_high.record_count = 5;
  TableLayout count_low = Sound();
  count_low.record_count = 1;

  TableLayout wide_header = Sound();
  wide_header.header_length = 100;
  Bytes padded_header = BuildTable(wide_header);
  padded_header.insert(97, 3, '\0');

  TableLayout no_records = Sound();
  no_records.records.clear();

  TableLayout long_records = Sound();
  long_records.record_length = 10;
  long_records.records = {" Ann   42x", "*Bob    7x"};

  TableLayout odd = Sound();
  odd.records = {" Ann   42", "xBob    7", std::string("\0Cid    1", 9)};

  TableLayout columns{{{"NAME", 'C', 5},
                       {"Name", 'X', 3},
                       {std::string("AB\0CD", 5), 'C', 2},
                       {"ZERO", 'N', 0, 2},
                       {"\xC8\xCC\xDF", 'C', 1}},
                      {" Ann  123456"}};

  return {
      {"a sound table",
       InspectCase::kFile,
       sound,
       R"({"opens": true, "refusal": null, "warnings": [], "length": 116,
           "version": {"byte": 3, "name": "dBASE III without memo"}, "date": "2020-01-02",
           "language_driver": {"byte": 101, "code_page": 866},
           "records": {"header": 2, "file": 2, "stray_bytes": 0, "deleted": 1, "odd_flags": 0, "first_odd_flag": null},
           "header_length": {"header": 97, "expected": 97, "terminator_at": 96},
           "record_length": {"header": 9, "expected": 9},
           "end_marker": {"state": "present", "expected_at": 115, "found_at": 115},
           "columns": [{"name": "NAME", "type": "C", "width": 5, "decimals": 0, "offset": 1, "warnings": []},
                       {"name": "AGE", "type": "N", "width": 3, "decimals": 0, "offset": 6, "warnings": []}]})",
       {"  zentrova: 1", "  version: 0x03 (dBASE III without memo)", "  last update: 2020-01-02",
        "  language driver: 0x65 (code page 866)", "  records: header 2, file 2",
        "  header length: 97, expected 97, terminator at 96", "  record length: 9, expected 9",
        "  end marker: present at 115", "  deleted records: 1", "  columns: 2",
        "    1 NAME C width 5 decimals 0 offset 1", "    2 AGE N width 3 decimals 0 offset 6"},
       0},
      {"a missing table",
       InspectCase::kMissing,
       {},
       R"({"opens": false, "refusal": "missing", "warnings": []})",
       {"! zentrova: 0 (missing)"},
       2,
       false},
      {"a directory",
       InspectCase::kDirectory,
       {},
       R"({"opens": false, "refusal": "directory", "warnings": []})",
       {"! zentrova: 0 (a directory)"},
       2,
       false},
      {"31 bytes",
       InspectCase::kFile,
       sound.substr(0, 31),
       R"({"opens": false, "refusal": "short", "warnings": []})",
       {"! zentrova: 0 (shorter than 32 bytes)"},
       2,
       false},
      {"only the header: one zero block read beyond the end is a column",
       InspectCase::kFile,
       sound.substr(0, 32),
       R"({"opens": true, "warnings": ["record-count", "header-length", "no-terminator", "record-length",
                                       "end-marker-missing", "column"],
           "records": {"header": 2, "file": 0, "stray_bytes": 0},
           "header_length": {"header": 97, "expected": 65, "terminator_at": null},
           "record_length": {"header": 9, "expected": 1},
           "end_marker": {"state": "missing", "expected_at": 115, "found_at": null},
           "columns": [{"name": "", "type": "0x00", "width": 0, "warnings": ["unknown-type", "zero-width"]}]})",
       {"  zentrova: 1", "! records: header 2, file 0", "! header length: 97, expected 65, no terminator",
        "! record length: 9, expected 1", "! end marker: missing, expected at 115",
        "!   1  0x00 width 0 decimals 0 offset 1: unknown-type, zero-width"},
       1},
      {"255 columns",
       InspectCase::kFile,
       BuildTable(ManyColumns(255)),
       R"({"opens": true, "warnings": [], "header_length": {"header": 8193, "expected": 8193, "terminator_at": 8192},
           "record_length": {"header": 256, "expected": 256}})",
       {"  zentrova: 1", "  columns: 255", "    255 C255 C width 1 decimals 0 offset 255"},
       0},
      {"256 columns",
       InspectCase::kFile,
       BuildTable(ManyColumns(256)),
       R"({"opens": false, "refusal": "too-many-columns",
           "warnings": ["header-length", "no-terminator", "record-length"],
           "header_length": {"header": 8225, "expected": 8193, "terminator_at": null}})",
       {"! zentrova: 0 (more than 255 columns)", "  columns: 255"},
       2},
      {"the header counts more records than the file holds",
       InspectCase::kFile,
       BuildTable(count_high),
       R"({"opens": true, "warnings": ["record-count", "end-marker-misplaced"],
           "records": {"header": 5, "file": 2, "stray_bytes": 0},
           "end_marker": {"state": "misplaced", "expected_at": 142, "found_at": 115}})",
       {"! records: header 5, file 2", "! end marker: misplaced, expected at 142, found at 115"},
       1},
      {"the header counts fewer records than the file holds",
       InspectCase::kFile,
       BuildTable(count_low),
       R"({"opens": true, "warnings": ["record-count", "end-marker-misplaced"],
           "records": {"header": 1, "file": 2, "deleted": 1},
           "end_marker": {"state": "misplaced", "expected_at": 106, "found_at": 115}})",
       {"! records: header 1, file 2", "! end marker: misplaced, expected at 106, found at 115"},
       1},
      {"stray bytes after the end marker",
       InspectCase::kFile,
       sound + "xyz",
       R"({"opens": true, "warnings": ["stray-bytes"], "records": {"header": 2, "file": 2, "stray_bytes": 3},
           "end_marker": {"state": "present", "expected_at": 115}})",
       {"! stray bytes: 3 after the last whole record", "  end marker: present at 115"},
       1},
      {"the end marker after stray bytes",
       InspectCase::kFile,
       unmarked + "ab\x1A",
       R"({"opens": true, "warnings": ["stray-bytes", "end-marker-misplaced"],
           "records": {"file": 2, "stray_bytes": 3},
           "end_marker": {"state": "misplaced", "expected_at": 115, "found_at": 117}})",
       {"! stray bytes: 3 after the last whole record", "! end marker: misplaced, expected at 115, found at 117"},
       1},
      {"no end marker",
       InspectCase::kFile,
       unmarked,
       R"({"opens": true, "warnings": ["end-marker-missing"], "records": {"file": 2, "stray_bytes": 0},
           "end_marker": {"state": "missing", "expected_at": 115, "found_at": null}})",
       {"! end marker: missing, expected at 115"},
       1},
      {"a header length that is not 32 x columns + 33",
       InspectCase::kFile,
       padded_header,
       R"({"opens": true, "warnings": ["header-length"], "records": {"header": 2, "file": 2, "stray_bytes": 0},
           "header_length": {"header": 100, "expected": 97, "terminator_at": 96},
           "end_marker": {"state": "present", "expected_at": 118}})",
       {"! header length: 100, expected 97, terminator at 96"},
       1},
      {"no terminator",
       InspectCase::kFile,
       With(BuildTable(no_records), 96, 'X'),
       R"({"opens": true, "warnings": ["no-terminator"], "records": {"header": 0, "file": 0},
           "header_length": {"header": 97, "expected": 97, "terminator_at": null},
           "end_marker": {"state": "present", "expected_at": 97}})",
       {"! header length: 97, expected 97, no terminator", "  columns: 2"},
       1},
      {"a record length that is not 1 + the widths",
       InspectCase::kFile,
       BuildTable(long_records),
       R"({"opens": true, "warnings": ["record-length"], "record_length": {"header": 10, "expected": 9},
           "records": {"header": 2, "file": 2, "stray_bytes": 0}, "end_marker": {"state": "present", "expected_at": 117}})",
       {"! record length: 10, expected 9"},
       1},
      {"flags other than space and star",
       InspectCase::kFile,
       BuildTable(odd),
       R"({"opens": true, "warnings": ["odd-flags"],
           "records": {"header": 3, "file": 3, "deleted": 0, "odd_flags": 2, "first_odd_flag": 2}})",
       {"! odd flags: 2 records, the first is record 2", "  deleted records: 0"},
       1},
      {"column warnings",
       InspectCase::kFile,
       BuildTable(columns),
       R"({"opens": true, "warnings": ["column"], "record_length": {"header": 12, "expected": 12},
           "columns": [{"name": "NAME", "warnings": []},
                       {"name": "Name", "type": "X", "offset": 6, "warnings": ["unknown-type", "duplicate-name"]},
                       {"name": "AB", "type": "C", "offset": 9, "warnings": ["bytes-after-name"]},
                       {"name": "ZERO", "width": 0, "decimals": 2, "offset": 11, "warnings": ["zero-width"]},
                       {"name": "\u0418\u041c\u042f", "offset": 11, "warnings": []}]})",
       {"    1 NAME C width 5 decimals 0 offset 1",
        "!   2 Name X width 3 decimals 0 offset 6: unknown-type, duplicate-name",
        "!   3 AB C width 2 decimals 0 offset 9: bytes-after-name",
        "!   4 ZERO N width 0 decimals 2 offset 11: zero-width",
        "    5 \xD0\x98\xD0\x9C\xD0\xAF C width 1 decimals 0 offset 11"},
       1},
      {"control characters in a name",
       InspectCase::kFile,
       BuildTable({{{"A\nB\x1B", 'C', 1}}, {" x"}}),
       R"({"opens": true, "warnings": [], "columns": [{"name": "A\nB\u001b", "width": 1}]})",
       {"    1 A\\x0AB\\x1B C width 1 decimals 0 offset 1"},
       0},
      {"no language driver",
       InspectCase::kFile,
       With(sound, 29, '\0'),
       R"({"opens": true, "warnings": [], "language_driver": {"byte": 0, "code_page": null}})",
       {"  language driver: 0x00 (not declared)"},
       0},
      {"language driver 0xC9",
       InspectCase::kFile,
       With(sound, 29, '\xC9'),
       R"({"warnings": [], "language_driver": {"byte": 201, "code_page": 1251}})",
       {"  language driver: 0xC9 (code page 1251)"},
       0},
      {"an unknown language driver",
       InspectCase::kFile,
       With(sound, 29, '\x99'),
       R"({"warnings": [], "language_driver": {"byte": 153, "code_page": null}})",
       {"  language driver: 0x99 (unknown code page)"},
       0},
      {"version 0x83",
       InspectCase::kFile,
       With(sound, 0, '\x83'),
       R"({"opens": true, "warnings": [], "version": {"byte": 131, "name": "dBASE III with memo"}})",
       {"  version: 0x83 (dBASE III with memo)"},
       0},
      {"version 0x8B",
       InspectCase::kFile,
       With(sound, 0, '\x8B'),
       R"({"warnings": [], "version": {"byte": 139, "name": "dBASE IV with memo"}})",
       {"  version: 0x8B (dBASE IV with memo)"},
       0},
      {"version 0x30",
       InspectCase::kFile,
       With(sound, 0, '\x30'),
       R"({"warnings": [], "version": {"byte": 48, "name": "Visual FoxPro"}})",
       {"  version: 0x30 (Visual FoxPro)"},
       0},
      {"an unknown version",
       InspectCase::kFile,
       With(sound, 0, '\x42'),
       R"({"opens": true, "warnings": [], "version": {"byte": 66, "name": "unknown"}})",
       {"  version: 0x42 (unknown)"},
       0},
      {"a last-update month of 13",
       InspectCase::kFile,
       With(sound, 2, '\x0D'),
       R"({"warnings": [], "date": null})",
       {"  last update: invalid (120 13 2)"},
       0},
  };
}

std::filesystem::path PlaceCase(const InspectCase& c, const std::filesystem::path& folder) {
  std::filesystem::path path = folder / "t.dbf";
  if (c.kind == InspectCase::kFile) WriteFile(path, c.bytes);
  if (c.kind == InspectCase::kDirectory) std::filesystem::create_directory(path);
  return path;
}

}  // namespace testing_support
