#!/usr/bin/env python3
"""Checks of a set recording, for the shell tests.

  wav_check.py valid REC.wav
      the file is a WAV as the recording writes it (16-bit stereo 44100 Hz PCM, header sizes
      that agree with each other and with the bytes that follow); prints the frames it holds
  wav_check.py matches REC.wav STREAM MISSING EXTRA
      the recording's sound is the stream's (a WAV, or raw 16-bit stereo as SDL's disk driver
      writes it) from its start: equal over their common length, the recording short of at
      most MISSING frames at the end and past it by at most EXTRA
  wav_check.py peak REC.wav
      prints the largest absolute sample
Exits 1 with the reason on a failed check.
"""
import struct
import sys


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def recording(path):
    data = open(path, "rb").read()
    if len(data) < 44:
        fail(f"{path}: {len(data)} bytes, shorter than a WAV header")
    riff, riff_size, wave, fmt, fmt_size, tag, channels, rate, byte_rate, align, bits, data_id, size = \
        struct.unpack("<4sI4s4sIHHIIHH4sI", data[:44])
    if (riff, wave, fmt, data_id) != (b"RIFF", b"WAVE", b"fmt ", b"data"):
        fail(f"{path}: not a RIFF WAVE file with fmt and data chunks")
    if (fmt_size, tag, channels, rate, byte_rate, align, bits) != (16, 1, 2, 44100, 176400, 4, 16):
        fail(f"{path}: not 16-bit stereo 44100 Hz PCM")
    if riff_size != 36 + size or size % 4 != 0 or 44 + size > len(data):
        fail(f"{path}: header sizes RIFF {riff_size}, data {size} do not fit {len(data)} bytes")
    return data[44:44 + size]


def stream(path):
    data = open(path, "rb").read()
    return recording(path) if data[:4] == b"RIFF" else data[:len(data) // 4 * 4]


def main(argv):
    if len(argv) == 3 and argv[1] == "valid":
        print(len(recording(argv[2])) // 4)
    elif len(argv) == 6 and argv[1] == "matches":
        rec, played = recording(argv[2]), stream(argv[3])
        missing, extra = int(argv[4]), int(argv[5])
        common = min(len(rec), len(played))
        if rec[:common] != played[:common]:
            at = next(i for i in range(common) if rec[i] != played[i]) // 4
            fail(f"the recording differs from what was played at frame {at}")
        short, past = (len(played) - len(rec)) // 4, (len(rec) - len(played)) // 4
        if short > missing:
            fail(f"the recording lacks {short} frames at the end (at most {missing} allowed)")
        if past > extra:
            fail(f"the recording runs {past} frames past what was played (at most {extra})")
        print(f"{len(rec) // 4} frames recorded, {len(played) // 4} played")
    elif len(argv) == 3 and argv[1] == "peak":
        rec = recording(argv[2])
        samples = struct.unpack(f"<{len(rec) // 2}h", rec)
        print(max((abs(s) for s in samples), default=0))
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv)
