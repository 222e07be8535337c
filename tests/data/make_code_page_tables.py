#!/usr/bin/env python3
"""Writes a labelled set of tables whose text is in a known code page:
real words of Debian's word lists (scripts/install-deps.sh installs them),
for each language encoded in every code page that serves it (each of the
language's letters of a share of at least 1 % in diagnosis/LetterData.cpp
is in the page) and in UTF-8, with 5 to 500 records of names, streets,
cities and notes mixed with ASCII, as real tables have. The tables declare
no code page. labels.json beside them gives each table's code page and
language.

Usage: python3 tests/data/make_code_page_tables.py FOLDER [TABLES_PER_PAGE]
(17 tables for each language and page by default: more than 1,000 in all)
"""

import json
import random
import re
import struct
import sys
import unicodedata
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "diagnosis"))
import make_letter_data  # noqa: E402  the word lists and how they are read

PAGES = {
    437: "cp437", 850: "cp850", 865: "cp865", 852: "cp852", 857: "cp857", 866: "cp866", 737: "cp737",
    1252: "cp1252", 1250: "cp1250", 1251: "cp1251", 1253: "cp1253", 1254: "cp1254", 20866: "koi8_r",
    65001: "utf-8",
}
SERVED_SHARE = 0.01
COLUMNS = [(b"NAME", b"C", 30), (b"STREET", b"C", 30), (b"CITY", b"C", 20), (b"NOTE", b"C", 40),
           (b"AMOUNT", b"N", 10), (b"BORN", b"D", 8)]
ASCII_NOTES = ["paid", "call back", "ok", "see file", "new", "N/A", "tel. 555-0199", "closed", "VIP"]


def shares():
    """Each language's letters and shares, as the inspection has them."""
    text = (ROOT / "diagnosis" / "LetterData.cpp").read_text(encoding="ascii")
    result = {}
    for name, body in re.findall(r"constexpr LetterShare k(\w+)\[\] = \{(.*?)\};", text, re.S):
        result[name] = [(chr(int(c, 16)), float(s)) for c, s in re.findall(r"\{0x([0-9A-F]+), ([0-9.]+)f\}", body)]
    return result


def encodable(word, codec):
    try:
        word.encode(codec)
        return True
    except UnicodeEncodeError:
        return False


def serves(letters, codec):
    return all(share < SERVED_SHARE or encodable(c, codec) for c, share in letters)


def word_list(path, kind):
    words = []
    for w in make_letter_data.words_of(path, kind):
        w = unicodedata.normalize("NFC", w)
        if w and w.isalpha() and len(w) > 2:
            words.append(w)
    return words


def padded(text, width):
    return text[:width].ljust(width)


def record(rng, words, codec, caps):
    def word():
        w = rng.choice(words)
        return w.upper() if caps else w[0].upper() + w[1:]

    name = f"{word()} {word()}"
    street = f"{word()} {rng.randint(1, 250)}"
    city = word()
    note = rng.choice(ASCII_NOTES) if rng.random() < 0.4 else f"{rng.choice(words)} {rng.choice(ASCII_NOTES)}"
    cells = [padded(name, 30), padded(street, 30), padded(city, 20), padded(note, 40)]
    data = b"".join(fit(c, codec, w) for c, w in zip(cells, (30, 30, 20, 40)))
    amount = f"{rng.randint(0, 99999) / 100:10.2f}".encode("ascii")
    born = f"{rng.randint(1930, 2005):04d}{rng.randint(1, 12):02d}{rng.randint(1, 28):02d}".encode("ascii")
    return b" " + data + amount + born


def fit(text, codec, width):
    """The cell's bytes: text cut to width bytes, where UTF-8 may cut a character."""
    data = text.encode(codec)[:width]
    return data.ljust(width, b" ")


def table(records):
    record_length = 1 + sum(c[2] for c in COLUMNS)
    header_length = 32 * len(COLUMNS) + 33
    header = struct.pack("<B3BiHH17xB2x", 3, 124, 1, 1, len(records), header_length, record_length, 0)
    desc = b"".join(struct.pack("<11sc4xBB14x", n, t, w, 0) for n, t, w in COLUMNS)
    return header + desc + b"\r" + b"".join(records) + b"\x1a"


def main():
    folder = Path(sys.argv[1])
    per_page = int(sys.argv[2]) if len(sys.argv) > 2 else 17
    folder.mkdir(parents=True, exist_ok=True)
    rng = random.Random(28)
    letter_shares = shares()
    labels = {}
    for code, name, path, kind in make_letter_data.LANGUAGES:
        all_words = word_list(path, kind)
        # English text is ASCII with a few accented names.
        accented = [w for w in all_words if any(ord(c) > 0x7F for c in w)]
        for page, codec in PAGES.items():
            if page != 65001 and not serves(letter_shares[name], codec):
                continue
            words = [w for w in all_words if encodable(w, codec) and encodable(w.upper(), codec)]
            names = [w for w in accented if encodable(w, codec) and encodable(w.upper(), codec)] or words
            for n in range(per_page):
                count = int(round(5 * 100 ** rng.random()))  # 5 to 500, as many small as large
                caps = rng.random() < 0.3
                rows = []
                for _ in range(count):
                    pool = names if code == "en" and rng.random() < 0.05 else words
                    rows.append(record(rng, pool, codec, caps))
                file = f"{code}-{page}-{n:02d}.dbf"
                (folder / file).write_bytes(table(rows))
                labels[file] = {"code_page": page, "codec": codec, "language": code}
    (folder / "labels.json").write_text(json.dumps(labels, indent=1), encoding="ascii")


if __name__ == "__main__":
    main()
