#!/usr/bin/env python3
"""Writes diagnosis/CodePageData.cpp: the upper half (bytes 0x80 to 0xFF) of
every single-byte code page the inspection weighs a table's text against,
taken from Python's own codecs, each byte with its character, the kind of
that character (a letter of which script and case, common punctuation, or
anything else) and its lower-case form.

Run once from the repository's root folder: python3 diagnosis/make_code_page_data.py

A byte a codec leaves undefined (0x98 in cp1251, for one) is kind "other",
as are box drawing, symbols and controls.
"""

import unicodedata
import subprocess
from pathlib import Path

# (number, codec, name): the number is the code page's Windows identifier.
# Where two pages read a text alike, the one listed first is named first.
PAGES = [
    (437, "cp437", "OEM United States"),
    (850, "cp850", "OEM Multilingual Latin 1"),
    (865, "cp865", "OEM Nordic"),
    (852, "cp852", "OEM Latin 2"),
    (857, "cp857", "OEM Turkish"),
    (866, "cp866", "OEM Russian"),
    (737, "cp737", "OEM Greek"),
    (1252, "cp1252", "Windows Western"),
    (1250, "cp1250", "Windows Central European"),
    (1251, "cp1251", "Windows Cyrillic"),
    (1253, "cp1253", "Windows Greek"),
    (1254, "cp1254", "Windows Turkish"),
    (20866, "koi8_r", "KOI8-R"),
]

# Punctuation that real text holds above 0x7F: spaces, quotes, dashes,
# the numero sign, the degree, the section sign, the middle dot and the
# ellipsis. Neither a letter nor a sign of a wrong code page.
PUNCTUATION = set("\u00a0\u00ab\u00bb\u2018\u2019\u201a\u201c\u201d\u201e\u2013\u2014\u2116\u00b0\u00a7\u00b7\u2026")

SCRIPTS = {"LATIN": "Latin", "CYRILLIC": "Cyrillic", "GREEK": "Greek"}


def describe(character):
    """The kind of a character and its lower-case form."""
    if character is None:
        return "CharacterKind::kOther", 0
    if character in PUNCTUATION:
        return "CharacterKind::kPunctuation", ord(character)
    category = unicodedata.category(character)
    if category in ("Lu", "Ll"):
        script = SCRIPTS.get(unicodedata.name(character).split()[0])
        lower = character.lower()
        if script is not None and len(lower) == 1:
            case = "Upper" if category == "Lu" else "Lower"
            return f"CharacterKind::k{script}{case}", ord(lower)
    return "CharacterKind::kOther", ord(character)


def character(codec, byte):
    try:
        return bytes([byte]).decode(codec)
    except UnicodeDecodeError:
        return None


def main():
    lines = [
        "// The upper halves of the code pages the text is weighed against.",
        "// Written by diagnosis/make_code_page_data.py; do not edit by hand.",
        "",
        '#include "diagnosis/CodePageData.h"',
        "",
        "namespace inspect {",
        "",
        "const CodePageTable kCodePageTables[kCodePageCount] = {",
    ]
    for number, codec, name in PAGES:
        lines.append(f'    {{{number}, "{name}", {{')
        for byte in range(0x80, 0x100):
            c = character(codec, byte)
            kind, lower = describe(c)
            code = ord(c) if c is not None else 0
            lines.append(f"        {{0x{code:04X}, 0x{lower:04X}, {kind}}},  // 0x{byte:02X}")
        lines.append("    }},")
    lines += ["};", "", "}  // namespace inspect", ""]
    out = Path(__file__).resolve().parent / "CodePageData.cpp"
    out.write_text("\n".join(lines), encoding="ascii")
    # In the project's format, as the lint stage checks it.
    subprocess.run(["clang-format", "-i", str(out)], check=True)


if __name__ == "__main__":
    main()
