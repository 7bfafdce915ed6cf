#!/usr/bin/env python3
"""Times Pillow's resize for the benchmarks, which run it as a peer in the same run.

Needs Debian's python3-pil; installs nothing. Arguments: filter (NEAREST, BILINEAR, BOX),
depth (24 or 8), source width and height, output width and height, and the source box
left, top, right, bottom. Prints the median of a few runs in milliseconds.
"""
import os
import statistics
import sys
import time

from PIL import Image


def main():
    name, bpp = sys.argv[1], int(sys.argv[2])
    width, height, out_width, out_height = (int(v) for v in sys.argv[3:7])
    box = tuple(float(v) for v in sys.argv[7:11])
    mode, channels = ("RGB", 3) if bpp == 24 else ("L", 1)
    picture = Image.frombytes(mode, (width, height), os.urandom(width * height * channels))
    resample = getattr(Image.Resampling, name) if hasattr(Image, "Resampling") else getattr(Image, name)
    times = []
    for _ in range(7):
        start = time.perf_counter()
        picture.resize((out_width, out_height), resample, box=box)
        times.append((time.perf_counter() - start) * 1000.0)
    print(f"{statistics.median(times):.4f}")


if __name__ == "__main__":
    main()
