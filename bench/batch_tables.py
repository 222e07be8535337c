#!/usr/bin/env python3
"""Writes the three tables the batch-cost benchmark checks into a folder:
small.dbf (20 columns, 1,000 records), wide.dbf (255 columns, 1,000
records) and long.dbf (5 columns, 2,000,000 records).
Usage: batch_tables.py FOLDER"""

import os
import struct
import sys

TABLES = {
    # name: (columns, column width, records)
    'small': (20, 5, 1000),
    'wide': (255, 4, 1000),
    'long': (5, 4, 2000000),
}


def write_table(path, columns, width, records):
    record_length = 1 + columns * width
    header = struct.pack('<B3BiHH20x', 3, 126, 1, 1, records, 32 * columns + 33, record_length)
    descriptors = b''.join(
        struct.pack('<11sc4xBB14x', b'C%03d' % i, b'C', width, 0) for i in range(columns))
    record = b' ' + b'x' * (record_length - 1)
    with open(path, 'wb') as f:
        f.write(header + descriptors + b'\r')
        batch = 10000
        for done in range(0, records, batch):
            f.write(record * min(batch, records - done))
        f.write(b'\x1a')


def main():
    folder = sys.argv[1]
    for name, (columns, width, records) in TABLES.items():
        write_table(os.path.join(folder, name + '.dbf'), columns, width, records)


if __name__ == '__main__':
    main()
