#!/usr/bin/env python3
"""Points a linked 32-bit Windows executable's load configuration entry at
its _load_config_used record (found through nm), as linkers that know the
record do, and writes the image's checksum anew.

Usage: pe-load-config.py NM EXECUTABLE
"""

import struct
import subprocess
import sys

LOAD_CONFIG_ENTRY = 10
PE32_MAGIC = 0x10B


def fail(message):
    sys.exit(f"pe-load-config.py: {sys.argv[2]}: {message}")


def checksum(image, checksum_at):
    """The PE image checksum: 16-bit words summed with their carries folded
    in, the checksum field itself left out, plus the file's length."""
    data = image[:checksum_at] + b"\0\0\0\0" + image[checksum_at + 4 :]
    if len(data) % 2:
        data += b"\0"
    total = 0
    for (word,) in struct.iter_unpack("<H", data):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


def main():
    nm, path = sys.argv[1:3]
    symbols = subprocess.run([nm, path], check=True, capture_output=True, text=True).stdout.split("\n")
    addresses = [int(line.split()[0], 16) for line in symbols if line.endswith(" __load_config_used")]
    if len(addresses) != 1:
        fail("no single __load_config_used symbol")
    with open(path, "rb") as f:
        image = bytearray(f.read())

    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe : pe + 4] != b"PE\0\0":
        fail("not a PE image")
    sections, optional_size = struct.unpack_from("<H", image, pe + 6)[0], struct.unpack_from("<H", image, pe + 20)[0]
    optional = pe + 24
    if struct.unpack_from("<H", image, optional)[0] != PE32_MAGIC:
        fail("not a 32-bit image")
    image_base = struct.unpack_from("<I", image, optional + 28)[0]
    if struct.unpack_from("<I", image, optional + 92)[0] <= LOAD_CONFIG_ENTRY:
        fail("no load configuration entry")
    entry = optional + 96 + 8 * LOAD_CONFIG_ENTRY

    rva = addresses[0] - image_base
    for s in range(sections):
        header = optional + optional_size + 40 * s
        virtual_size, virtual_address, raw_size, raw_at = struct.unpack_from("<IIII", image, header + 8)
        if virtual_address <= rva < virtual_address + min(virtual_size, raw_size):
            size = struct.unpack_from("<I", image, raw_at + rva - virtual_address)[0]
            break
    else:
        fail("__load_config_used lies in no section's data")

    struct.pack_into("<II", image, entry, rva, size)
    struct.pack_into("<I", image, optional + 64, checksum(image, optional + 64))
    with open(path, "r+b") as f:
        f.write(image)


if __name__ == "__main__":
    main()
