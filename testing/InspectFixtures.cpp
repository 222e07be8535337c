/*
 * Makes the cases that a checker of .dbf tables is tested with: the bytes of a table, for some
 * cases those of a memo file beside it, and the report expected of them as JSON and as lines of
 * text. InspectCases starts mostly from one small sound table, changes a count, a length or a
 * byte, and pairs the result with its report. BuildTable turns a layout into bytes, and With and
 * the PutFixed calls then overwrite chosen ones. PlaceCase puts a case into a folder as files. The
 * offsets in the reports follow from the layouts, so both have to change together.
 */
#include "testing/InspectFixtures.h"

namespace testing_support {
namespace {

// Two columns, 9 bytes a record, the header 97 bytes long; the second
// record is marked deleted; the end marker at 115, the file 116 bytes.
TableLayout Sound() { return {{{"NAME", 'C', 5, 0, ' '}, {"AGE", 'N', 3}}, {" Ann   42", "*Bob    7"}}; }

// Works on a copy, so the caller's bytes stay as they were and calls can be nested:
// With(With(sound, 2, '\x02'), 3, '\x1E') sets the month and the day of the last update to
// February 30. The length never changes, so what follows the byte keeps its offset.
Bytes With(Bytes bytes, size_t offset, char value) {
  // at throws std::out_of_range for an offset beyond the end, so a wrong offset in a case stops
  // the test instead of writing outside the table.
  bytes.at(offset) = value;
  return bytes;
}

// Version 0x83 with a memo column: record 1 blank, record 2 block 3.
Bytes BuildMemoTable() { return With(BuildTable({{{"NOTE", 'M', 10}}, {"           ", "          3"}}), 0, '\x83'); }

// A .dbt of length bytes whose next free block is next_free.
Bytes Dbt(int32_t next_free, size_t length) {
  // Zero bytes throughout, so a case that needs a text in a block has to put it there. With blocks
  // of 512, a length of 2048 gives block 0 for the header and blocks 1 to 3 for texts, and the
  // next free block is then 4.
  Bytes memo(length, '\0');
  // Stored as given and not checked against length, so a case can also let the two disagree. The
  // length has to leave room for these four bytes.
  PutFixed32(memo, 0, next_free);
  return memo;
}

// A dBASE 7 table: a header of 68 bytes (the language driver's name at
// 32), descriptors of 48 (the name in 32 bytes, the type, the width, the
// decimals), two records of a name and a number, the second deleted.
Bytes Dbase7Table(char version) {
  // The sizes of this format are written out here because the layouts used elsewhere describe
  // descriptors of 32 bytes from offset 32. The whole table is 202 bytes: 68 + 2 x 48 for the
  // header and descriptors, 1 for the terminator, 2 x 18 for the records and 1 for the end marker.
  Bytes bytes(68, '\0');
  // The caller chooses between 0x04, without memo, and 0x8C, with memo; the rest of the table is
  // the same for both.
  bytes[0] = version;
  // The year counts from 1900, so 120, 1, 2 is 2020-01-02, the date the sound table has too.
  bytes[1] = 120;
  bytes[2] = 1;
  bytes[3] = 2;
  // The record count has to match the records appended at the end, or the report gains a warning
  // about it.
  PutFixed32(bytes, 4, 2);
  // The header length is 68 + 96 + 1 = 165, which puts the terminator at 164 and the first record
  // at 165. The count of descriptors is written into this sum, so a further column needs it
  // changed as well.
  PutFixed16(bytes, 8, 68 + 48 * 2 + 1);
  // The record length is the flag, the 14 bytes of the name and the 3 of the number: 18. The
  // widths are those given to descriptor below.
  PutFixed16(bytes, 10, 1 + 14 + 3);
  // Replaces 8 bytes by 8, so the header stays 68 bytes long. This is also where a reader that
  // takes descriptors of 32 bytes from 32 would look for the first column, and it would find this
  // text as the column's name.
  bytes.replace(32, 8, "DBWINUS0");
  // Makes one descriptor. The name has to fit in 32 bytes; a longer one would be overwritten from
  // byte 32 on by the type and the width. CUSTOMER_NAME, with 13 characters, is longer than the 10
  // that names are cut to in the older format, so the report shows that the whole name was read.
  const auto descriptor = [](const std::string& name, char type, char width) {
    Bytes d(48, '\0');
    // Overwrites as many bytes as the name has, so the descriptor stays 48 bytes and the rest of
    // the name's field stays zero. The decimals, at 34, stay zero as well.
    d.replace(0, name.size(), name);
    d[32] = type;
    d[33] = width;
    return d;
  };
  // Order matters here: the columns' offsets in a record, 1 for the name and 15 for the number,
  // follow from the order of the descriptors, and the records have to be laid out the same way. In
  // the first record the flag is a blank, \"Ann Lee\" is padded to 14 bytes and the number is \"
  // 42\"; the second has '*' as its flag.
  return bytes + descriptor("CUSTOMER_NAME", 'C', 14) + descriptor("AGE", 'N', 3) + "\x0D" + " Ann Lee        42" +
         "*Bob Stone       7" + "\x1A";
}

// A dBASE IV .dbt: the next free block, and the block size at 20.
Bytes DbaseIvDbt(int32_t next_free, int16_t block_size, size_t length) {
  // Builds on the plain memo file and adds the one field that differs. The length has to reach
  // past byte 21, where the block size ends.
  Bytes memo = Dbt(next_free, length);
  // With a block size of 1024 and a length of 2048 the file has just blocks 0 and 1, although its
  // next free block says 4. The expected report therefore ends the text blocks at 2, and the
  // table's reference to block 3 counts as outside the memo file.
  PutFixed16(memo, 20, block_size);
  return memo;
}

// Columns named C1 to Ccount, each one byte wide, so column i also has offset i in the record. The
// header then takes 32 x count + 33 bytes and a record count + 1: 8193 and 256 for 255 columns,
// 8225 and 257 for 256. No records are set; a caller that adds some has to give each the flag and
// count bytes. The pair 255 and 256 stands on both sides of the limit at which a table is refused.
TableLayout ManyColumns(int count) {
  TableLayout layout;
  for (int i = 1; i <= count; ++i) layout.columns.push_back({"C" + std::to_string(i), 'C', 1});
  return layout;
}

}  // namespace

// Prepares the tables first and lists the cases at the end. Each changed table starts from a new
// Sound() or a new copy of sound, so a change made for one case does not reach another.
std::vector<InspectCase> InspectCases() {
  // The offsets many cases count on: descriptors at 32 and 64, the terminator at 96, records at 97
  // and 106, the end marker at 115. Byte 0 is the version, 1 to 3 the date, 4 to 7 the record
  // count, 8 and 9 the header length, 10 and 11 the record length, and 29 the language driver.
  const Bytes sound = BuildTable(Sound());
  // Drops just the end marker, the last byte. The file then ends with the second record at 115,
  // which is worth a note and no warning; with \"ab\" and a marker added, the marker is found at
  // 117 and all three bytes count as stray.
  const Bytes unmarked = sound.substr(0, sound.size() - 1);

  // Changes what the header says and leaves the two records. The marker is expected after the
  // records the header counts, at 97 + 5 x 9 = 142, but found at 115, so one wrong number gives
  // two warnings.
  TableLayout count_high = Sound();
  count_high.record_count = 5;
  // The opposite case: the marker is expected at 97 + 1 x 9 = 106. The report still counts two
  // records in the file, and one deleted, as it goes by the file's bytes and not by the header.
  TableLayout count_low = Sound();
  count_low.record_count = 1;

  // The length set in the layout is what the header states; the three bytes it speaks of have to
  // be added to the built table by hand.
  TableLayout wide_header = Sound();
  wide_header.header_length = 100;
  Bytes padded_header = BuildTable(wide_header);
  // Inserted at 97, right after the terminator, so the records move to 100, where the header says
  // they are. Both are found, no byte is stray and the marker is in place at 100 + 18 = 118; what
  // remains is the warning that 100 is not 32 x 2 + 33 = 97.
  padded_header.insert(97, 3, '\0');

  // With no records the table is 98 bytes: the header and the marker at 97. The case then
  // overwrites the terminator at 96, so the scan for descriptors goes on and finds just 2 bytes of
  // a third one, and the number of columns stays uncertain.
  TableLayout no_records = Sound();
  no_records.records.clear();

  // The records are really 10 bytes long, as the header says, each with an 'x' that belongs to no
  // column. So both records are counted and the marker is in place at 97 + 20 = 117, while the
  // widths give 1 + 5 + 3 = 9. The cells are not checked in such a table, which a second case with
  // these bytes looks at.
  TableLayout long_records = Sound();
  long_records.record_length = 10;
  long_records.records = {" Ann   42x", "*Bob    7x"};

  TableLayout odd = Sound();
  // The flags are a blank, an 'x' and a zero byte; the last two are odd and neither counts as
  // deleted. The length 9 is given because a string made from the literal alone would end at its
  // leading zero byte.
  odd.records = {" Ann   42", "xBob    7", std::string("\0Cid    1", 9)};

  // A Visual FoxPro table: 263 bytes after the terminator.
  TableLayout fox_layout = Sound();
  // 360 is what the report expects of a version byte of 0x30 with two columns. The version itself
  // is set in each case, so the same bytes serve for 0x30 and 0x31.
  fox_layout.header_length = 97 + 263;
  Bytes fox = BuildTable(fox_layout);
  // The block goes in behind the terminator, which stays at 96, and the records move from 97 to
  // 360. Without it the header would point beyond the end of the 116 bytes.
  fox.insert(97, 263, '\0');
  // One memo column of 4 bytes that holds the number 1 in binary, lowest byte first, instead of
  // the 10 digits of the older versions. Read as text these bytes would be bad, so the report
  // leaves the column's cells unchecked and gives no warning. The length 5, the flag and the cell,
  // keeps the zero bytes in the string.
  TableLayout fox_memo_layout{{{"NOTE", 'M', 4}}, {std::string(" \x01\0\0\0", 5)}};
  // One column makes a header of 32 + 32 + 1 = 65 bytes, so the block starts at 65 and the record
  // at 328.
  fox_memo_layout.header_length = 65 + 263;
  // The version can be set before the block is inserted, as byte 0 lies ahead of it and does not
  // move.
  Bytes fox_memo = With(BuildTable(fox_memo_layout), 0, '\x32');
  fox_memo.insert(65, 263, '\0');

  // A conversion of line ends made the terminator 0x0A: the checker's scan
  // reads on into the records.
  TableLayout line_feed_layout{{{"NAME", 'C', 10}, {"AGE", 'N', 3}, {"CITY", 'C', 10}},
                               {" Ann        42Paris     ", " Bob         7Rome      ", "*Cid       100Oslo      "}};
  // Three columns put the terminator at 32 + 3 x 32 = 128. With 0x0A there the scan takes the 202
  // bytes of the file for descriptors up to 192, five in all, as a sixth would need 224. The
  // report still finds three columns, because 129 = 32 x 3 + 33 and 24 = 1 + 10 + 3 + 10 both
  // agree with them. Another case cuts 5 bytes off the end, so that two whole records and 20 stray
  // bytes are left, and the line feed is no longer accepted as the terminator.
  const Bytes line_feed = With(BuildTable(line_feed_layout), 128, '\x0A');

  // 282 one-digit columns whose names repeat after the cut, as a writer
  // that cuts long names to 10 characters leaves them: C1 to C28 twice,
  // C1 three times.
  TableLayout repeated_names = ManyColumns(282);
  // Column i is at index i - 1. Column 254 becomes C1 and column 281 becomes C28; the last one,
  // 282, is C1 again, so C1 is expected at columns 1, 254 and 282 and C28 at 28 and 281. That
  // makes 28 repeated names, and the empty objects in the expected JSON keep the places of C3 to
  // C27.
  for (int i = 254; i <= 282; ++i)
    repeated_names.columns[static_cast<size_t>(i - 1)].name = "C" + std::to_string(i == 282 ? 1 : i - 253);
  // The flag and one byte for each of the 282 columns; with another length the record would no
  // longer match the header's 283.
  repeated_names.records = {" " + std::string(282, '1')};

  TableLayout many_records = ManyColumns(282);
  // The last byte, a zero in column 282, is the one bad cell. It shows that cells are checked
  // beyond column 255 too, although the table is refused, and the refusal still decides the case's
  // number, 2.
  many_records.records = {" " + std::string(281, 'a') + std::string(1, '\0')};

  // Its header length, 32993, is negative as the header's signed field.
  TableLayout beyond_descriptors = ManyColumns(1030);
  // 32 x 1030 + 33 = 32993, and 32993 - 65536 = -32543 is what the signed field gives. The limit
  // lies at 1022 columns, whose header takes 32737 bytes; 1023 would take 32769, above 32767. Two
  // records follow, but with such a length the report cannot say where they start, so their
  // number, the deleted ones and the cells stay unknown.
  beyond_descriptors.records = {" " + std::string(1030, 'a'), " " + std::string(1030, 'b')};

  // The records in the file can still be counted, as that needs just the two lengths. Where the
  // marker belongs cannot be worked out from a count of -1, so it is misplaced with no expected
  // offset, though it is found at 115.
  Bytes negative_count = sound;
  PutFixed32(negative_count, 4, -1);
  // A header length of 5 would start the records inside the header's own 32 bytes. The report then
  // gives no count and names instead the 116 - 97 = 19 bytes after the terminator.
  Bytes short_header = sound;
  PutFixed16(short_header, 8, 5);
  // The greatest value the signed field can hold. The 19 bytes after the header are far less than
  // one such record, so the file holds none and all 19 are stray, the end marker among them.
  Bytes longest_records = sound;
  PutFixed16(longest_records, 10, 32767);

  TableLayout marker_flag = Sound();
  // The second record's flag is the end marker's byte, with a whole record behind it. The literal
  // is split after \\x1A because the B of Bob is a hexadecimal digit and would be taken into the
  // escape. The report counts three records and says that one of them lies behind the point where
  // many readers stop.
  marker_flag.records = {" Ann   42",
                         "\x1A"
                         "Bob    7",
                         " Cid    1"};

  // Columns N 3, F 5, D 8, L 1, C 3, M 4; the third record is deleted.
  TableLayout bad_cells{{{"N", 'N', 3}, {"F", 'F', 5, 1}, {"D", 'D', 8}, {"L", 'L', 1}, {"C", 'C', 3}, {"M", 'M', 4}},
                        {std::string(" x7?1.2.300000000?a\0b    ", 25), "  42  1.520230229Xabc  1x",
                         std::string("*x7?1.2.300000000Xa\0b1x  ", 25), "  -1  - 120240229T\x98\"\\   7"}};
  // Each record is 1 + 3 + 5 + 8 + 1 + 3 + 4 = 25 bytes. Record 1 has the bad cells \"x7?\",
  // \"1.2.3\" and an 'a' and 'b' around a zero byte; its date of zeros is only noted and its '?'
  // accepted. Record 2 has February 29 of 2023, not a leap year, an 'X' and \"  1x\". Record 3
  // repeats such values but is deleted, so none of them count. Record 4 has \"  - 1\" and the byte
  // 0x98, while its date, February 29 of 2024, is valid.
  Bytes bad_cells_table = BuildTable(bad_cells);
  bad_cells_table.at(29) = '\xC9';  // code page 1251, which leaves 0x98 undefined

  // Code page 1252 gives 0x81 no character, so the cell is bad once the case sets the language
  // driver to 0x58, which declares 1252. The byte is shown as \\x81 in the report, since it has no
  // text to show.
  TableLayout undefined_in_1252{{{"NAME", 'C', 3}}, {" A\x81n"}};
  // Ivanov, Petrov, Sidorov in 866, no code page declared and 1252.
  const Bytes russian =
      With(BuildTable({{{"NAME", 'C', 7}},
                       {" \x88\xA2\xA0\xAD\xAE\xA2 ", " \x8F\xA5\xE2\xE0\xAE\xA2 ", " \x91\xA8\xA4\xAE\xE0\xAE\xA2"}}),
           29, '\0');

  // Records 1, 2, 4 and 5 are bad and record 3 is a number. The report counts all 4 but shows the
  // first three, so the list goes from record 2 to record 4 and its line ends in \"...\"; a case
  // with three bad cells would not reach that.
  TableLayout many_bad{{{"N", 'N', 1}}, {" x", " y", " 1", " z", " w"}};
  // After the flag the cells are \"***\", \"42 \" and \" 42\": one of asterisks, one with its
  // blank behind the number and one aligned as usual. The first two are noted and none is bad, so
  // the case has no warning.
  TableLayout noted_numbers{{{"N", 'N', 3}}, {" ***", " 42 ", "  42"}};
  // As GIS programs write numbers: an N column of 20, an F column of 12;
  // the deleted record's cells are not looked at.
  TableLayout exponents{{{"AREA", 'N', 20, 11}, {"RATIO", 'F', 12, 6}},
                        {"   3.30470010332e+005"
                         "1.111049E-01",
                         " 1.42948681360561E+03      0.5000", "*1.5E+03             1.5E-01     "}};
  // As a database framework pads numbers: zero bytes after them.
  TableLayout nul_padded{{{"ID", 'N', 8}, {"SUM", 'N', 16, 3}},
                         {std::string(" 12\0\0\0\0\0\0"
                                      "72527513755.000\0",
                                      25),
                          "        7           1.500"}};

  // Widths 5, 3, 2, 0 and 1 with the flag make 12. \"Name\" repeats \"NAME\", as names are
  // compared without regard to case, and its type 'X' is unknown. The third name has bytes behind
  // its zero byte, so the report shows \"AB\" and warns. The column of width 0 takes no room, so
  // it and the last one both have offset 11. The last name's bytes are expected as the letters
  // that code page 1251 gives them.
  TableLayout columns{{{"NAME", 'C', 5},
                       {"Name", 'X', 3},
                       {std::string("AB\0CD", 5), 'C', 2},
                       {"ZERO", 'N', 0, 2},
                       {"\xC8\xCC\xDF", 'C', 1}},
                      {" Ann  123456"}};

  // A case gives its name, kind, bytes, expected JSON and expected lines, then a number: 2 where
  // the table is refused, otherwise 1 where there are warnings and 0 where there are none; notes
  // alone leave it at 0. A line begins with '!' for a warning or a refusal, with '-' for a note
  // and with a blank for the rest. Many cases list just the parts of the report they are about.
  // The fields are filled by position, so a case with a memo file, the last field, has to write
  // out the true before it.
  return {
      {"a sound table",
       InspectCase::kFile,
       sound,
       R"({"opens": true, "refusal": null, "warnings": [], "notes": [], "length": 116,
           "version": {"byte": 3, "name": "dBASE III without memo"}, "date": "2020-01-02", "date_bytes": [120, 1, 2],
           "language_driver": {"byte": 101, "code_page": 866, "name": "Russian MS-DOS"},
           "records": {"header": 2, "file": 2, "stray_bytes": 0, "unknown_because": null, "deleted": 1, "odd_flags": 0,
                       "first_odd_flag": null, "first_end_marker_flag": null, "after_end_marker_flag": null},
           "header_length": {"header": 97, "expected": 97, "terminator_at": 96, "descriptors_end": "terminator"},
           "record_length": {"header": 9, "expected": 9},
           "end_marker": {"state": "present", "expected_at": 115, "found_at": 115},
           "cells": {"checked": true, "not_checked_because": null},
           "columns": [{"name": "NAME", "type": "C", "width": 5, "decimals": 0, "offset": 1, "warnings": [],
                        "cells": {"checked": true, "bad": 0, "first_bad": [], "overflow": 0, "left_aligned": 0,
                                  "first_left_aligned": [], "outside_memo": 0, "first_outside_memo": []}},
                       {"name": "AGE", "type": "N", "width": 3, "decimals": 0, "offset": 6, "warnings": [],
                        "cells": {"checked": true, "bad": 0}}]})",
       {"  zentrova: 1", "  length: 116 bytes", "  version: 0x03 (dBASE III without memo)", "  last update: 2020-01-02",
        "  language driver: 0x65 (code page 866, Russian MS-DOS)", "  records: header 2, file 2",
        "  header length: 97, expected 97, terminator at 96", "  record length: 9, expected 9",
        "  end marker: present at 115", "  deleted records: 1", "  cells: checked", "  columns: 2",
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
      {"only the header: no column is listed that the file does not hold",
       InspectCase::kFile,
       sound.substr(0, 32),
       R"({"opens": true, "warnings": ["record-count", "no-terminator"], "notes": ["end-marker-missing"],
           "records": {"header": 2, "file": 0, "stray_bytes": 0},
           "header_length": {"header": 97, "expected": null, "terminator_at": null, "descriptors_end": "file-ends"},
           "record_length": {"header": 9, "expected": null},
           "end_marker": {"state": "missing", "expected_at": 115, "found_at": null},
           "cells": {"checked": false, "not_checked_because": "no-records"}, "columns": []})",
       {"  zentrova: 1", "! records: header 2, file 0",
        std::string("! header length: 97, expected unknown, no terminator: the file ends at 32, where ") +
            "descriptor 1 or the terminator belongs",
        "  record length: 9, expected unknown: descriptors may be missing",
        "- end marker: missing, expected at 115 (a table may end without one)", "  columns: 0"},
       1},
      {"cut inside the first descriptor",
       InspectCase::kFile,
       sound.substr(0, 40),
       R"({"warnings": ["record-count", "no-terminator"], "columns": [],
           "header_length": {"expected": null, "terminator_at": null, "descriptors_end": "file-ends"}})",
       {"! header length: 97, expected unknown, no terminator: the file ends at 40, 8 bytes into descriptor 1 at 32",
        "  columns: 0"},
       1},
      {"cut inside the second descriptor",
       InspectCase::kFile,
       sound.substr(0, 80),
       R"({"warnings": ["record-count", "no-terminator"], "header_length": {"expected": null},
           "record_length": {"expected": null}, "columns": [{"name": "NAME", "width": 5}]})",
       {"! header length: 97, expected unknown, no terminator: the file ends at 80, 16 bytes into descriptor 2 at 64",
        "  columns: 1", "    1 NAME C width 5 decimals 0 offset 1"},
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
       R"({"opens": false, "refusal": "too-many-columns", "warnings": [],
           "header_length": {"header": 8225, "expected": 8225, "terminator_at": 8224},
           "record_length": {"header": 257, "expected": 257}})",
       {"! zentrova: 0 (more than 255 columns)", "  header length: 8225, expected 8225, terminator at 8224",
        "  record length: 257, expected 257", "  columns: 256 (zentrova reads at most 255)",
        "    256 C256 C width 1 decimals 0 offset 256"},
       2},
      {"282 columns, with a record",
       InspectCase::kFile,
       BuildTable(many_records),
       R"({"opens": false, "refusal": "too-many-columns", "warnings": ["cells"],
           "header_length": {"header": 9057, "expected": 9057, "terminator_at": 9056},
           "record_length": {"header": 283, "expected": 283}, "records": {"header": 1, "file": 1}})",
       {"! zentrova: 0 (more than 255 columns)", "  header length: 9057, expected 9057, terminator at 9056",
        "  record length: 283, expected 283", "  columns: 282 (zentrova reads at most 255)",
        "    282 C282 C width 1 decimals 0 offset 282", "!     bad cells: 1, record 1 \"\\x00\""},
       2},
      {"282 columns, names repeated after the cut",
       InspectCase::kFile,
       BuildTable(repeated_names),
       R"({"opens": false, "refusal": "too-many-columns", "warnings": ["column"],
           "repeated_names": [{"name": "C1", "columns": [1, 254, 282]}, {"name": "C2", "columns": [2, 255]},
                              {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                              {}, {}, {}, {"name": "C28", "columns": [28, 281]}]})",
       {"! repeated names: 28 (a reader that keys columns by name keeps one column of each)",
        "!   C1: columns 1, 254, 282", "!   C2: columns 2, 255", "!   C28: columns 28, 281",
        "!   254 C1 C width 1 decimals 0 offset 254: duplicate-name"},
       2},
      {"300 columns",
       InspectCase::kFile,
       BuildTable(ManyColumns(300)),
       R"({"opens": false, "refusal": "too-many-columns", "warnings": [],
           "header_length": {"header": 9633, "expected": 9633, "terminator_at": 9632}})",
       {"  columns: 300 (zentrova reads at most 255)", "    300 C300 C width 1 decimals 0 offset 300"},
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
       R"({"opens": true, "warnings": [], "notes": ["end-marker-missing"], "records": {"file": 2, "stray_bytes": 0},
           "end_marker": {"state": "missing", "expected_at": 115, "found_at": null}})",
       {"- end marker: missing, expected at 115 (a table may end without one)"},
       0},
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
           "header_length": {"header": 97, "expected": null, "terminator_at": null},
           "record_length": {"expected": null}, "end_marker": {"state": "present", "expected_at": 97}})",
       {"! header length: 97, expected unknown, no terminator: the file ends at 98, 2 bytes into descriptor 3 at 96",
        "  columns: 2"},
       1},
      {"a line feed where the terminator belongs",
       InspectCase::kFile,
       line_feed,
       R"({"opens": true, "warnings": ["line-feed-terminator"],
           "header_length": {"header": 129, "expected": 129, "terminator_at": null, "line_feed_at": 128},
           "record_length": {"header": 24, "expected": 24}, "records": {"header": 3, "file": 3},
           "descriptors": {"from": 32, "size": 32, "scanned": 5}, "cells": {"checked": true},
           "columns": [{"name": "NAME"}, {"name": "AGE"}, {"name": "CITY"}]})",
       {"  header length: 129, expected 129",
        "! terminator: 0x0A at 128 where 0x0D belongs; the header's lengths and the first 3 descriptors agree",
        "  record length: 24, expected 24", "  cells: checked",
        "  columns: 3 (zentrova's scan reads 5 descriptors of 32 bytes from 32)"},
       1},
      {"a line feed where the terminator belongs, the table cut: no terminator",
       InspectCase::kFile,
       line_feed.substr(0, line_feed.size() - 5),
       R"({"warnings": ["record-count", "stray-bytes", "no-terminator", "column"],
           "header_length": {"expected": null, "terminator_at": null, "line_feed_at": null}})",
       {"  cells: not checked: descriptors may be missing"},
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
       R"({"warnings": [], "language_driver": {"byte": 201, "code_page": 1251, "name": "Russian Windows"}})",
       {"  language driver: 0xC9 (code page 1251, Russian Windows)"},
       0},
      {"language driver 0x58, dBASE's: its code page's undefined bytes are bad in text",
       InspectCase::kFile,
       With(BuildTable(undefined_in_1252), 29, '\x58'),
       R"({"warnings": ["cells"], "language_driver": {"byte": 88, "code_page": 1252, "name": "Western European ANSI"},
           "columns": [{"cells": {"bad": 1, "first_bad": [{"record": 1, "bytes": "A\\x81n"}]}}]})",
       {"  language driver: 0x58 (code page 1252, Western European ANSI)", "!     bad cells: 1, record 1 \"A\\x81n\""},
       1},
      {"text in 866, no code page declared: a note naming it",
       InspectCase::kFile,
       russian,
       R"({"warnings": [], "notes": ["text-code-page"],
           "text_code_page": {"high_bytes": 19, "suggested": 866, "not_suggested_because": null}})",
       {"- text: reads as 866 (OEM Russian) 100 %: 19 high bytes, all Cyrillic letters in words; next 737 (OEM Greek) "
        "55 %; zentrova-repair --code-page=auto declares 866"},
       0},
      {"text in 866, 1251 declared: a warning",
       InspectCase::kFile,
       With(russian, 29, '\xC9'),
       R"({"warnings": ["code-page-mismatch"], "notes": [],
           "text_code_page": {"high_bytes": 19, "suggested": 866, "not_suggested_because": null}})",
       {"! text: declared 1251 (Windows Cyrillic) 0 %, reads as 866 (OEM Russian) 100 %: 19 high bytes, all Cyrillic "
        "letters in words; next 737 (OEM Greek) 55 %; zentrova-repair --code-page=auto declares 866"},
       1},
      {"ASCII text, no code page declared: nothing said",
       InspectCase::kFile,
       With(sound, 29, '\0'),
       R"({"warnings": [], "notes": [],
           "text_code_page": {"high_bytes": 0, "suggested": null, "not_suggested_because": "no-high-bytes",
                              "candidates": []}})",
       {"  cells: checked"},
       0},
      {"language driver 0x1B",
       InspectCase::kFile,
       With(sound, 29, '\x1B'),
       R"json({"warnings": [], "language_driver": {"byte": 27, "code_page": 437, "name": "English OEM (US)"}})json",
       {"  language driver: 0x1B (code page 437, English OEM (US))"},
       0},
      {"language driver 0x13",
       InspectCase::kFile,
       With(sound, 29, '\x13'),
       R"({"warnings": [], "language_driver": {"byte": 19, "code_page": 932, "name": "Japanese Shift-JIS"}})",
       {"  language driver: 0x13 (code page 932, Japanese Shift-JIS)"},
       0},
      {"an unknown language driver",
       InspectCase::kFile,
       With(sound, 29, '\x99'),
       R"({"warnings": [], "language_driver": {"byte": 153, "code_page": null, "name": null}})",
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
      {"version 0x30 without its block after the terminator",
       InspectCase::kFile,
       With(sound, 0, '\x30'),
       R"({"warnings": ["header-length"], "version": {"byte": 48, "name": "Visual FoxPro"},
           "header_length": {"header": 97, "expected": 360}})",
       {"  version: 0x30 (Visual FoxPro)",
        "! header length: 97, expected 360 with Visual FoxPro's block of 263, terminator at 96"},
       1},
      {"version 0x30",
       InspectCase::kFile,
       With(fox, 0, '\x30'),
       R"({"warnings": [], "version": {"byte": 48, "name": "Visual FoxPro"},
           "header_length": {"header": 360, "expected": 360, "terminator_at": 96}, "records": {"file": 2}})",
       {"  header length: 360, expected 360 with Visual FoxPro's block of 263, terminator at 96"},
       0},
      {"version 0x31",
       InspectCase::kFile,
       With(fox, 0, '\x31'),
       R"({"warnings": [], "version": {"byte": 49, "name": "Visual FoxPro with autoincrement"}})",
       {"  version: 0x31 (Visual FoxPro with autoincrement)"},
       0},
      {"version 0x32, its memo cells binary",
       InspectCase::kFile,
       fox_memo,
       R"({"warnings": [], "version": {"byte": 50, "name": "Visual FoxPro with varchar"},
           "columns": [{"name": "NOTE", "type": "M", "cells": {"checked": false}}]})",
       {"  version: 0x32 (Visual FoxPro with varchar)"},
       0},
      {"an unknown version",
       InspectCase::kFile,
       With(sound, 0, '\x42'),
       R"({"opens": true, "warnings": [], "version": {"byte": 66, "name": "unknown"}})",
       {"  version: 0x42 (unknown)"},
       0},
      {"version 0x04: dBASE 7, its columns from its own descriptors",
       InspectCase::kFile,
       Dbase7Table('\x04'),
       R"({"opens": true, "warnings": ["descriptor-size"], "version": {"byte": 4, "name": "dBASE 7 without memo"},
           "descriptors": {"from": 68, "size": 48},
           "header_length": {"header": 165, "expected": 165, "terminator_at": 164, "descriptors_end": "terminator"},
           "record_length": {"header": 18, "expected": 18}, "records": {"header": 2, "file": 2, "deleted": 1},
           "end_marker": {"state": "present"}, "cells": {"checked": true},
           "columns": [{"name": "CUSTOMER_NAME", "type": "C", "width": 14, "offset": 1, "warnings": []},
                       {"name": "AGE", "type": "N", "width": 3, "offset": 15, "warnings": []}]})",
       {"  version: 0x04 (dBASE 7 without memo)",
        std::string(
            "! descriptors: 48 bytes each from 68, as dBASE 7 writes them; zentrova and readers of dBASE III ") +
            "take 32 bytes each from 32",
        "  header length: 165, expected 165 or more with field properties, terminator at 164",
        "  record length: 18, expected 18", "  cells: checked", "    1 CUSTOMER_NAME C width 14 decimals 0 offset 1",
        "    2 AGE N width 3 decimals 0 offset 15"},
       1},
      {"version 0x8C: dBASE 7 with memo",
       InspectCase::kFile,
       Dbase7Table('\x8C'),
       R"({"warnings": ["descriptor-size"], "version": {"byte": 140, "name": "dBASE 7 with memo"},
           "columns": [{"name": "CUSTOMER_NAME"}, {"name": "AGE"}]})",
       {"  version: 0x8C (dBASE 7 with memo)"},
       1},
      {"a last-update month of 13",
       InspectCase::kFile,
       With(sound, 2, '\x0D'),
       R"({"warnings": ["date-invalid"], "date": null, "date_bytes": [120, 13, 2]})",
       {"! last update: invalid (120 13 2)"},
       1},
      {"a last update of February 30",
       InspectCase::kFile,
       With(With(sound, 2, '\x02'), 3, '\x1E'),
       R"({"warnings": ["date-invalid"], "date": null, "date_bytes": [120, 2, 30]})",
       {"! last update: invalid (120 2 30)"},
       1},
      {"a last update in 2124",
       InspectCase::kFile,
       With(sound, 1, '\xE0'),
       R"({"warnings": [], "notes": ["date-future"], "date": "2124-01-02", "date_bytes": [224, 1, 2]})",
       {"- last update: 2124-01-02, in the future"},
       0},
      {"a negative record count",
       InspectCase::kFile,
       negative_count,
       R"({"warnings": ["record-count", "end-marker-misplaced"], "records": {"header": -1, "file": 2},
           "end_marker": {"state": "misplaced", "expected_at": null, "found_at": 115}})",
       {"! records: header -1, file 2",
        "! end marker: misplaced, where it belongs is unknown: the header counts -1 records, found at 115"},
       1},
      {"a zeroed header before records",
       InspectCase::kFile,
       std::string(32, '\0') + sound.substr(32),
       R"({"warnings": ["date-invalid", "header-length", "record-length", "end-marker-misplaced"],
           "records": {"header": 0, "file": null, "stray_bytes": null, "unknown_because": "record-length",
                       "deleted": null, "odd_flags": null, "first_odd_flag": null},
           "header_length": {"header": 0, "expected": 97}, "record_length": {"header": 0, "expected": 9},
           "end_marker": {"state": "misplaced", "expected_at": null, "found_at": 115},
           "cells": {"checked": false, "not_checked_because": "records-unknown"}})",
       {"  records: header 0, file unknown: the record length is 0; 19 bytes after the terminator",
        "! end marker: misplaced, where it belongs is unknown: the records cannot be found, found at 115",
        "  deleted records: unknown: the record length is 0", "  cells: not checked: the records cannot be counted"},
       1},
      {"a header length inside the header",
       InspectCase::kFile,
       short_header,
       R"({"warnings": ["header-length", "end-marker-misplaced"],
           "records": {"file": null, "unknown_because": "header-length", "deleted": null, "odd_flags": null},
           "cells": {"checked": false, "not_checked_because": "records-unknown"}})",
       {std::string("  records: header 2, file unknown: the header length 5 ends inside the header; ") +
            "19 bytes after the terminator",
        "  deleted records: unknown: the header length 5 ends inside the header",
        "  cells: not checked: the records cannot be counted"},
       1},
      {"records after more descriptors than a header length spans",
       InspectCase::kFile,
       BuildTable(beyond_descriptors),
       R"({"refusal": "too-many-columns", "warnings": ["no-terminator", "end-marker-misplaced"],
           "records": {"header": 2, "file": null, "unknown_because": "header-length", "deleted": null,
                       "odd_flags": null},
           "header_length": {"header": -32543, "expected": null, "descriptors_end": "too-many"},
           "cells": {"checked": false, "not_checked_because": "records-unknown"}})",
       {"  deleted records: unknown: the header length -32543 ends inside the header",
        "  cells: not checked: the records cannot be counted"},
       2},
      {"a record length of 32767",
       InspectCase::kFile,
       longest_records,
       R"({"warnings": ["record-count", "stray-bytes", "record-length", "end-marker-misplaced"],
           "records": {"file": 0, "stray_bytes": 19}, "cells": {"checked": false}})",
       {"! stray bytes: 19 after the last whole record", "  cells: not checked: no records"},
       1},
      {"an end marker as a record's flag",
       InspectCase::kFile,
       BuildTable(marker_flag),
       R"({"warnings": ["odd-flags"],
           "records": {"file": 3, "odd_flags": 1, "first_odd_flag": 2, "first_end_marker_flag": 2,
                       "after_end_marker_flag": 1}})",
       {"! odd flags: 1 record, the first is record 2",
        "! end marker as the flag of record 2, where many readers stop: 1 record after it"},
       1},
      {"bad cells of every type",
       InspectCase::kFile,
       bad_cells_table,
       R"({"warnings": ["cells"], "notes": ["cells-zero-date"], "cells": {"checked": true},
           "columns": [{"name": "N", "cells": {"bad": 1, "first_bad": [{"record": 1, "bytes": "x7?"}]}},
                       {"name": "F", "cells": {"bad": 2, "first_bad": [{"record": 1, "bytes": "1.2.3"},
                                                                       {"record": 4, "bytes": "  - 1"}]}},
                       {"name": "D", "cells": {"bad": 1, "first_bad": [{"record": 2, "bytes": "20230229"}], "zero_date": 1}},
                       {"name": "L", "cells": {"bad": 1, "first_bad": [{"record": 2, "bytes": "X"}]}},
                       {"name": "C", "cells": {"bad": 2, "first_bad": [{"record": 1, "bytes": "a\\x00b"},
                                                                       {"record": 4, "bytes": "\\x98\\x22\\x5C"}]}},
                       {"name": "M", "cells": {"bad": 1, "first_bad": [{"record": 2, "bytes": "  1x"}],
                                               "outside_memo": 0}}]})",
       {"!     bad cells: 1, record 1 \"x7?\"", "!     bad cells: 2, record 1 \"1.2.3\"; record 4 \"  - 1\"",
        "!     bad cells: 2, record 1 \"a\\x00b\"; record 4 \"\\x98\\x22\\x5C\""},
       1},
      {"more bad cells than are shown",
       InspectCase::kFile,
       BuildTable(many_bad),
       R"({"warnings": ["cells"], "columns": [{"cells": {"bad": 4, "first_bad": [{"record": 1}, {"record": 2},
                                                                                {"record": 4}]}}]})",
       {"!     bad cells: 4, record 1 \"x\"; record 2 \"y\"; record 4 \"z\"; ..."},
       1},
      {"numbers left-aligned and of asterisks are noted",
       InspectCase::kFile,
       BuildTable(noted_numbers),
       R"({"warnings": [], "notes": ["cells-overflow", "cells-left-aligned"],
           "columns": [{"cells": {"bad": 0, "overflow": 1, "left_aligned": 1,
                                  "first_left_aligned": [{"record": 2, "bytes": "42 "}]}}]})",
       {"-     cells of '*' (an empty number, or one too wide, as some writers leave it): 1",
        "-     numbers followed by blanks: 1, record 2 \"42 \""},
       0},
      {"numbers in exponent notation are noted, not bad",
       InspectCase::kFile,
       BuildTable(exponents),
       R"({"warnings": [], "notes": ["cells-exponent"],
           "columns": [{"cells": {"bad": 0, "exponent": 2, "first_exponent": [{"record": 1, "bytes": "  3.30470010332e+005"}, {"record": 2, "bytes": "1.42948681360561E+03"}]}},
                       {"cells": {"bad": 0, "exponent": 1, "first_exponent": [{"record": 1, "bytes": "1.111049E-01"}]}}]})",
       {"-     numbers in exponent notation (as GIS programs write them): 2, record 1 \"  3.30470010332e+005\"; record "
        "2 \"1.42948681360561E+03\"",
        "-     numbers in exponent notation (as GIS programs write them): 1, record 1 \"1.111049E-01\""},
       0},
      {"numbers padded with zero bytes are noted, not bad",
       InspectCase::kFile,
       BuildTable(nul_padded),
       R"({"warnings": [], "notes": ["cells-nul-padded"],
           "columns": [{"cells": {"bad": 0, "nul_padded": 1,
                                  "first_nul_padded": [{"record": 1, "bytes": "12\\x00\\x00\\x00\\x00\\x00\\x00"}]}},
                       {"cells": {"bad": 0, "nul_padded": 1}}]})",
       {std::string("-     numbers padded with zero bytes (some readers fail on them; zentrova-repair --nul-padding ") +
        "makes the zero bytes blanks): 1, record 1 \"12\\x00\\x00\\x00\\x00\\x00\\x00\""},
       0},
      {"cells not checked when the record length disagrees",
       InspectCase::kFile,
       BuildTable(long_records),
       R"({"cells": {"checked": false, "not_checked_because": "record-length"},
           "columns": [{"cells": {"checked": false}}, {"cells": {"checked": false}}]})",
       {"  cells: not checked: the record length is not 1 + the widths"},
       1},
      {"a memo table without its memo file",
       InspectCase::kFile,
       BuildMemoTable(),
       R"({"warnings": ["memo-missing"], "memo": {"state": "missing", "path": null},
           "columns": [{"name": "NOTE", "cells": {"checked": true, "outside_memo": 0}}]})",
       {"! memo file: missing"},
       1},
      {"a memo table with its memo file",
       InspectCase::kFile,
       BuildMemoTable(),
       R"({"warnings": [], "memo": {"state": "found", "length": 2048, "next_free": 4, "block_size": 512,
                                   "block_size_from": "format", "blocks": {"first": 1, "end": 4}}})",
       {"  memo file: t.dbt, 2048 bytes, blocks of 512 (dBASE III's), blocks 1 to 4 (not included) hold text"},
       0,
       true,
       Dbt(4, 2048)},
      {"a dBASE IV memo file of the block size its header declares",
       InspectCase::kFile,
       With(BuildMemoTable(), 0, '\x8B'),
       R"({"warnings": ["memo-blocks"], "memo": {"state": "found", "length": 2048, "next_free": 4,
                                                "block_size": 1024, "block_size_from": "header",
                                                "blocks": {"first": 1, "end": 2}},
           "columns": [{"name": "NOTE", "cells": {"outside_memo": 1}}]})",
       {"  memo file: t.dbt, 2048 bytes, blocks of 1024 (as its header declares), blocks 1 to 2 (not included) hold "
        "text"},
       1,
       true,
       DbaseIvDbt(4, 1024, 2048)},
      {"a dBASE IV memo file whose header declares no block size",
       InspectCase::kFile,
       With(BuildMemoTable(), 0, '\x8B'),
       R"({"warnings": [], "memo": {"block_size": 512, "block_size_from": "default", "blocks": {"first": 1, "end": 4}}})",
       {"  memo file: t.dbt, 2048 bytes, blocks of 512 (its header declares none), blocks 1 to 4 (not included) hold "
        "text"},
       0,
       true,
       // Block 3 holds an empty text.
       With(Dbt(4, 2048), 1536, '\x1A')},
      {"a memo block beyond the memo file",
       InspectCase::kFile,
       BuildMemoTable(),
       R"({"warnings": ["memo-blocks"], "memo": {"state": "found", "blocks": {"first": 1, "end": 2}},
           "columns": [{"name": "NOTE", "cells": {"bad": 0, "outside_memo": 1,
                                                  "first_outside_memo": [{"record": 2, "bytes": "         3"}]}}]})",
       {"!     blocks outside the memo file: 1, record 2 \"         3\""},
       1,
       true,
       Dbt(2, 1024)},
  };
}

// Returns the path for each kind, also for kMissing, where nothing is made there and the checker
// is meant to find nothing. The folder should be a new one for each case: a table or memo file
// left by an earlier case would be found by the cases that expect none. The names are fixed
// because the expected lines speak of t.dbt.
std::filesystem::path PlaceCase(const InspectCase& c, const std::filesystem::path& folder) {
  std::filesystem::path path = folder / "t.dbf";
  // Tests the kind and not whether bytes is empty, so an empty table could be written as a case
  // too.
  if (c.kind == InspectCase::kFile) WriteFile(path, c.bytes);
  // An empty memo means no memo file at all, not a file of 0 bytes; the case of a memo table
  // without its memo file relies on this. The file has the table's name with another extension,
  // which is how the two belong together.
  if (!c.memo.empty()) WriteFile(folder / "t.dbt", c.memo);
  // A directory under the table's own name, so that the path exists but cannot be read as a table.
  if (c.kind == InspectCase::kDirectory) std::filesystem::create_directory(path);
  return path;
}

}  // namespace testing_support
