#!/usr/bin/env bash
# How well zentrova-inspect tells the code page of a table's text, on the
# labelled set of tests/data/make_code_page_tables.py (real words of
# Debian's word lists, each language in every code page that serves it and
# in UTF-8, tables of 5 to 500 records that declare no code page). Prints
# the wrong suggestions (a suggested page whose letters differ from the
# truth's for the table's text) with their target of at most 1 in 100, the
# tables suggested a page, overall (target at least 70 %) and among those
# with at least 200 high bytes (target at least 95 %), and the tables left
# without a suggestion by language, page and reason.
# Usage: bench/code_page_evidence.sh [TABLES_PER_PAGE] [path/to/zentrova-inspect]
#   (defaults: 17, build/release/inspect/zentrova-inspect)
set -euo pipefail
cd "$(dirname "$0")/.."

per_page=${1:-17}
program=${2:-build/release/inspect/zentrova-inspect}
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 1; }
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 tests/data/make_code_page_tables.py "$work/tables" "$per_page"
"$program" --json "$work/tables" >"$work/reports.jsonl" || [ $? -le 1 ]
python3 - "$work/tables" "$work/reports.jsonl" <<'PY'
import collections, json, sys
from pathlib import Path

folder, reports = Path(sys.argv[1]), sys.argv[2]
labels = json.loads((folder / "labels.json").read_text())
codecs = {label["code_page"]: label["codec"] for label in labels.values()}


def text_cells(data):
    """The C cells' bytes of each record: the columns of the labelled set."""
    header_length = int.from_bytes(data[8:10], "little")
    record_length = int.from_bytes(data[10:12], "little")
    count = int.from_bytes(data[4:8], "little")
    return [data[header_length + i * record_length + 1:header_length + i * record_length + 121] for i in range(count)]


tables = suggested = wrong = big = big_suggested = 0
wrongs, unsuggested = collections.Counter(), collections.Counter()
for line in open(reports):
    report = json.loads(line)
    name = Path(report["path"]).name
    label = labels[name]
    text = report["text_code_page"]
    tables += 1
    many = text["high_bytes"] >= 200
    big += many
    page = text["suggested"]
    if page is None:
        unsuggested[(label["language"], label["code_page"], text["not_suggested_because"])] += 1
        continue
    suggested += 1
    big_suggested += many
    if page != label["code_page"]:
        cells = text_cells((folder / name).read_bytes())
        alike = all(c.decode(codecs[page], "replace") == c.decode(label["codec"], "replace") for c in cells)
        if not alike:
            wrong += 1
            wrongs[(label["language"], label["code_page"], page)] += 1

print(f"tables: {tables}")
print(f"wrong suggestions: {wrong} of {suggested} ({100 * wrong / max(1, suggested):.2f} %, target at most 1 %)")
print(f"suggested: {suggested} of {tables} ({100 * suggested / tables:.1f} %, target at least 70 %)")
print(f"suggested with at least 200 high bytes: {big_suggested} of {big} "
      f"({100 * big_suggested / max(1, big):.1f} %, target at least 95 %)")
for (language, truth, page), n in sorted(wrongs.items()):
    print(f"  wrong: {language} in {truth} taken for {page}: {n}")
for (language, truth, why), n in sorted(unsuggested.items()):
    print(f"  none: {language} in {truth}, {why}: {n}")
PY
