#!/usr/bin/env python3
"""Writes diagnosis/LetterData.cpp: for each language whose code pages the
inspection tells apart, how often each of its letters above ASCII occurs
in the words of its Debian word list, lower-cased, as a share of all its
letters above ASCII.

Run once from the repository's root folder, with the word lists of
scripts/install-deps.sh installed: python3 diagnosis/make_letter_data.py

Each word of a list counts once, whatever its frequency in real text; a
Hunspell list gives its stems (the part before "/"). Letters below
MIN_SHARE of a language are left out: the weighing takes them as letters
foreign to it.
"""

import unicodedata
import subprocess
from pathlib import Path

DICT = "/usr/share/dict/"
HUNSPELL = "/usr/share/hunspell/"

# (code, name, word list, its encoding or None for a plain list)
LANGUAGES = [
    ("en", "English", DICT + "american-english", None),
    ("de", "German", DICT + "ngerman", None),
    ("fr", "French", DICT + "french", None),
    ("es", "Spanish", DICT + "spanish", None),
    ("pt", "Portuguese", DICT + "portuguese", None),
    ("da", "Danish", DICT + "danish", None),
    ("pl", "Polish", DICT + "polish", None),
    ("cs", "Czech", HUNSPELL + "cs_CZ", "hunspell"),
    ("hu", "Hungarian", HUNSPELL + "hu_HU", "hunspell"),
    ("tr", "Turkish", HUNSPELL + "tr_TR", "hunspell"),
    ("ru", "Russian", HUNSPELL + "ru_RU", "hunspell"),
    ("uk", "Ukrainian", DICT + "ukrainian", None),
    ("bg", "Bulgarian", DICT + "bulgarian", None),
    ("el", "Greek", HUNSPELL + "el_GR", "hunspell"),
]

MIN_SHARE = 0.0005


def hunspell_words(stem):
    encoding = "utf-8"
    with open(stem + ".aff", "rb") as aff:
        for raw in aff:
            if raw.startswith(b"SET "):
                encoding = raw[4:].decode("ascii").strip()
                break
    encoding = {"ISO8859-7": "iso8859_7", "ISO8859-2": "iso8859_2"}.get(encoding, encoding)
    with open(stem + ".dic", encoding=encoding, errors="replace") as dic:
        next(dic)  # the count of entries
        for line in dic:
            yield line.split("/")[0].strip()


def plain_words(path):
    with open(path, encoding="utf-8", errors="replace") as words:
        for line in words:
            yield line.strip()


def words_of(path, kind):
    return hunspell_words(path) if kind == "hunspell" else plain_words(path)


def letters(path, kind):
    counts = {}
    for word in words_of(path, kind):
        for c in unicodedata.normalize("NFC", word.lower()):
            if ord(c) > 0x7F and unicodedata.category(c) == "Ll":
                counts[c] = counts.get(c, 0) + 1
    total = sum(counts.values())
    kept = {c: n / total for c, n in counts.items() if n / total >= MIN_SHARE}
    scale = sum(kept.values())
    return sorted(((c, share / scale) for c, share in kept.items()), key=lambda item: -item[1])


def main():
    lines = [
        "// How often each letter above ASCII occurs in the words of each language.",
        "// Written by diagnosis/make_letter_data.py; do not edit by hand.",
        "",
        '#include "diagnosis/LetterData.h"',
        "",
        "namespace inspect {",
        "namespace {",
        "",
    ]
    names = []
    for code, name, path, kind in LANGUAGES:
        array = "k" + name
        names.append((code, name, array))
        lines.append(f"constexpr LetterShare {array}[] = {{")
        for c, share in letters(path, kind):
            lines.append(f"    {{0x{ord(c):04X}, {share:.6f}f}},  // {unicodedata.name(c).lower()}")
        lines.append("};")
        lines.append("")
    lines += ["}  // namespace", "", "const LanguageLetters kLanguages[kLanguageCount] = {"]
    for code, name, array in names:
        lines.append(f'    {{"{code}", "{name}", {array}}},')
    lines += ["};", "", "}  // namespace inspect", ""]
    out = Path(__file__).resolve().parent / "LetterData.cpp"
    out.write_text("\n".join(lines), encoding="ascii")
    # In the project's format, as the lint stage checks it.
    subprocess.run(["clang-format", "-i", str(out)], check=True)


if __name__ == "__main__":
    main()
