#!/usr/bin/env python3
"""Writes the hand-made LZH fixtures of this folder, each entry stored (-lh0-) so that every
header byte is chosen here. Run it in this folder: python3 make_fixtures.py"""
import struct

CONTENT = b"hello\n"
# 2020-01-02 03:04:06 as MS-DOS local date and time.
DOS_TIME = (3 << 11 | 4 << 5 | 3) | ((2020 - 1980) << 9 | 1 << 5 | 2) << 16


def crc16(data, crc=0):
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def level0(name, data=CONTENT, method=b"-lh0-"):
    body = method + struct.pack("<III", len(data), len(data), DOS_TIME) + bytes([0x20, 0])
    body += bytes([len(name)]) + name + struct.pack("<H", crc16(data))
    return bytes([len(body), sum(body) & 0xFF]) + body + data


def level1(name, data=CONTENT, extensions=()):
    ext = b"".join(bytes([t]) + d + struct.pack("<H", 0) for t, d in extensions)
    # Each extension's size is stored in front of it: the base header's last field, then the
    # field that ends the extension before.
    sizes = [3 + len(d) for _, d in extensions] + [0]
    ext = b"".join(bytes([t]) + d + struct.pack("<H", sizes[i + 1])
                   for i, (t, d) in enumerate(extensions))
    body = b"-lh0-" + struct.pack("<III", len(data) + len(ext), len(data), DOS_TIME)
    body += bytes([0x20, 1, len(name)]) + name + struct.pack("<H", crc16(data)) + b"M"
    body += struct.pack("<H", sizes[0])
    return bytes([len(body), sum(body) & 0xFF]) + body + ext + data


def level2(extensions, data=CONTENT, unix_time=1577934246):
    exts = [(0x00, b"\0\0")] + list(extensions)
    sizes = [3 + len(d) for _, d in exts] + [0]
    head = b"-lh0-" + struct.pack("<IIIBBHB", len(data), len(data), unix_time, 0x20, 2,
                                  crc16(data), ord("M")) + struct.pack("<H", sizes[0])
    ext = b"".join(bytes([t]) + d + struct.pack("<H", sizes[i + 1]) for i, (t, d) in enumerate(exts))
    header = bytearray(struct.pack("<H", 2 + len(head) + len(ext)) + head + ext)
    if len(header) & 0xFF == 0:
        header += b"\0"
        struct.pack_into("<H", header, 0, len(header))
    crc_at = 2 + len(head) + 1
    struct.pack_into("<H", header, crc_at, crc16(bytes(header)))
    return bytes(header) + data


def write(name, *entries):
    with open(name, "wb") as f:
        f.write(b"".join(entries) + b"\0")


cp932_name = b"sub\\" + "表.txt".encode("cp932")  # 表 is 95 5C: its second byte is '\'
write("level0_cp932.lzh", level0(cp932_name))
write("level1_cp932.lzh", level1(cp932_name))
# As Windows archivers write a name without a CP932 form: a placeholder in 0x01, UTF-16 in 0x44.
write("level2_utf16.lzh",
      level2([(0x01, b"____.txt"), (0x02, "フォルダ".encode("cp932") + b"\xff"),
              (0x44, "한글 ü.txt".encode("utf-16-le")), (0x40, b"\x21\x00")]))
write("hostile.lzh", level0(b"..\\x"), level0(b"/etc/x"), level0(b"a\\..\\..\\x"),
      level0(b"C:\\x"), level0(b"ok.txt"))
