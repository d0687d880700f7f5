#!/usr/bin/env python3
"""Writes journal-v1/: a producer journal in format version 1, as a producer
leaves it when records 1 and 3 were sent and 2, 4, 5 and 6 were not. The
format is the one described in platform/logproducer/src/Journal.h; this
script follows that description, not the code. Run once; the files are
committed."""
import json
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent / "journal-v1"
NAME = "events_log.dat"


def record(seq, time, texts):
    payload = struct.pack("<QqI", seq, time, len(texts))
    for text in texts:
        data = text.encode("utf-8")
        payload += struct.pack("<I", len(data)) + data
    return struct.pack("<II", len(payload), zlib.crc32(payload)) + payload


def segment(records):
    return b"HLVJSEG1" + b"".join(record(*r) for r in records)


def main():
    OUT.mkdir(exist_ok=True)
    (OUT / NAME).write_text(json.dumps(
        {"format": "halvorin-log-journal", "version": 1, "low": 2, "sent": [[3, 3]]},
        separators=(",", ":")))
    (OUT / (NAME + ".1")).write_bytes(segment([
        (1, 1700000001, ["event", "one"]),
        (2, 1700000002, ["event", "two", "detail", "Grüße"]),
        (3, 1700000003, ["event", "three"]),
        (4, 1700000004, ["event", "four", "empty", ""]),
    ]))
    (OUT / (NAME + ".2")).write_bytes(segment([
        (5, 1700000005, ["event", "five"]),
        (6, 1700000006, ["event", "six"]),
    ]))


if __name__ == "__main__":
    main()
