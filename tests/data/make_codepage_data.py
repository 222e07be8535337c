#!/usr/bin/env python3
"""Writes tests/data/codepages.txt: the character of every byte of
Windows-1251 and CP866, taken from Python's own codecs, as the independent
expectation the code-page tests compare the Linux tables with.

Run once from the repository's root folder: python3 tests/data/make_codepage_data.py

Python's cp1251 leaves byte 0x98 undefined. The tables map it to U+0098 so
that every byte has a character and the page stays one to one; that choice
is written down here rather than taken from the codec.
"""

from pathlib import Path

PAGES = {"1251": "cp1251", "866": "cp866"}
CHOSEN = {("1251", 0x98): 0x0098}


def character(page, codec, byte):
    if (page, byte) in CHOSEN:
        return CHOSEN[(page, byte)]
    return ord(bytes([byte]).decode(codec))


def main():
    lines = [
        "# page byte unicode: the character of every byte of each code page.",
        "# Written by tests/data/make_codepage_data.py; do not edit by hand.",
    ]
    for page, codec in PAGES.items():
        for byte in range(256):
            lines.append(f"{page} {byte:02X} {character(page, codec, byte):04X}")
    out = Path(__file__).resolve().parent / "codepages.txt"
    out.write_text("\n".join(lines) + "\n", encoding="ascii")


if __name__ == "__main__":
    main()
