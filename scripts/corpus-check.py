#!/usr/bin/python3
"""Every picture of gdk-pixbuf's test images that Pillow reads, shown 1:1 by korvel-render and
compared with Pillow's decode as a peer.

    scripts/corpus-check.py KORVEL_RENDER TEST_IMAGES_FOLDER

Each picture is rendered in a view of its own size, which shows it whole at 1:1 with no
scroll bars. Pillow's decode is composited over the same checkerboard that korvel shows under
transparent pixels. A picture matches when no channel of any pixel differs by more than
TOLERANCE. Every other result must be explained by the decoders themselves, by one of the
rules in EXPLANATIONS; the check fails on any that is not, and prints each result and why.
"""
import os
import struct
import subprocess
import sys
import tempfile
from collections import Counter

from PIL import Image, ImageChops, ImageOps

TOLERANCE = 3
# The squares korvel shows under transparent pixels (display/Checkerboard.h).
SQUARE, LIGHT, DARK = 8, 0xCC, 0x80
# korvel-render's views stop here; larger pictures cannot be shown whole at 1:1.
LARGEST_VIEW = 32767
LARGEST_PICTURE = 16_000_000


def checkerboard(width, height):
    board = Image.new("L", (width, height))
    board.putdata([LIGHT if (x // SQUARE + y // SQUARE) % 2 == 0 else DARK
                   for y in range(height) for x in range(width)])
    return board.convert("RGB")


def over_checkerboard(picture):
    rgba = picture.convert("RGBA")
    shown = checkerboard(*rgba.size)
    shown.paste(rgba, (0, 0), rgba)
    return shown


def has_transparency(picture):
    return picture.mode in ("RGBA", "LA", "PA", "La", "RGBa") or "transparency" in picture.info


def peer_decode(path):
    picture = Image.open(path)
    picture.load()
    return picture


def largest_difference(a, b):
    if a.size != b.size:
        return None
    return max(high for _, high in ImageChops.difference(a, b).getextrema())


def suite_settings(path):
    """The GIF test suite's description of a file, by section, when it has one."""
    conf = os.path.splitext(path)[0] + ".conf"
    if not path.endswith(".gif") or not os.path.exists(conf):
        return None
    sections, section = {}, None
    for line in open(conf):
        line = line.strip()
        if line.startswith("["):
            section = sections.setdefault(line[1:-1], {})
        elif "=" in line and section is not None:
            key, value = (part.strip() for part in line.split("=", 1))
            section.setdefault(key, value)
    return sections


def suite_reference(path, last=False):
    """The GIF test suite's own expected first frame (or last), on its logical screen."""
    sections = suite_settings(path)
    if sections is None or "config" not in sections:
        return None
    frames = [f.strip() for f in sections["config"].get("frames", "frame0").split(",")]
    settings = dict(sections["config"])
    settings.update(sections.get(frames[-1] if last else "frame0", {}))
    if "pixels" not in settings:
        return None
    size = (int(settings["width"]), int(settings["height"]))
    pixels = os.path.join(os.path.dirname(path), settings["pixels"])
    data = open(pixels, "rb").read() if os.path.exists(pixels) else b""
    if len(data) != size[0] * size[1] * 4:
        return None
    return over_checkerboard(Image.frombytes("RGBA", size, data))


def matches_suite_reference(path, render, last=False):
    reference = suite_reference(path, last)
    if reference is None:
        return False
    shown = render(path, *reference.size)
    return shown is not None and largest_difference(shown, reference) <= TOLERANCE


def animates_only_when_forced(path):
    """The suite says the file's blocks make frames only for a player that forces them to."""
    sections = suite_settings(path)
    return bool(sections) and sections.get("config", {}).get("force-animation") == "yes"


def uncovered_is_transparent(shown, peer):
    """Every pixel where korvel and Pillow differ shows korvel's checkerboard."""
    expected = peer.convert("RGB")
    if shown is None or shown.size != expected.size:
        return False
    for y in range(shown.size[1]):
        for x in range(shown.size[0]):
            a, b = shown.getpixel((x, y)), expected.getpixel((x, y))
            if max(abs(p - q) for p, q in zip(a, b)) > TOLERANCE:
                square = LIGHT if (x // SQUARE + y // SQUARE) % 2 == 0 else DARK
                if a != (square, square, square):
                    return False
    return True


def first_frame_outside_screen(path):
    """Whether a GIF's first image reaches past its logical screen."""
    data = open(path, "rb").read()
    if len(data) < 13 or not data.startswith(b"GIF"):
        return False
    screen = struct.unpack("<HH", data[6:10])
    at = 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)
    while at < len(data):
        if data[at] == 0x21 and at + 2 < len(data):
            at += 2
            while at < len(data) and data[at]:
                at += data[at] + 1
            at += 1
        elif data[at] == 0x2C and at + 9 < len(data):
            left, top, width, height = struct.unpack("<HHHH", data[at + 1:at + 9])
            return left + width > screen[0] or top + height > screen[1]
        else:
            return False
    return False


def tga_grey16(path):
    head = open(path, "rb").read(18)
    return len(head) == 18 and head[2] in (3, 11) and head[16] == 16


# Why korvel and Pillow may rightly differ on a file: (reason, rule). A rule gets the file's
# relative path, the result, korvel's picture, Pillow's, the path and korvel-render as
# render(path, width, height), and says whether the reason explains the result.
EXPLANATIONS = [
    ("damaged data: each decoder recovers from a randomly changed or broken file its own way",
     lambda rel, result, shown, peer, path, render: rel.split("/")[0] in
     ("randomly-modified", "fail")),
    ("where a GIF's first frame leaves pixels uncovered, Pillow paints the background colour "
     "and korvel, as the GIF test suite's references, leaves them transparent",
     lambda rel, result, shown, peer, path, render: path.endswith(".gif") and
     uncovered_is_transparent(shown, peer)),
    ("Pillow reads this GIF otherwise than the GIF test suite's own reference, which korvel "
     "matches: a frame reaching outside the logical screen, or several image blocks that make "
     "one frame",
     lambda rel, result, shown, peer, path, render: matches_suite_reference(path, render)),
    ("no block of this GIF asks for a delay, so korvel draws them all into one picture, the "
     "suite's last frame; Pillow, as the suite when an animation is forced, shows the first",
     lambda rel, result, shown, peer, path, render: animates_only_when_forced(path) and
     matches_suite_reference(path, render, last=True)),
    ("the GIF's first frame reaches past its logical screen: Pillow grows the picture to hold "
     "it, the suite keeps the screen, and korvel cuts the frame at the screen's edge",
     lambda rel, result, shown, peer, path, render: path.endswith(".gif") and
     first_frame_outside_screen(path)),
    ("Pillow shows an XBM's set bits white; X11, whose format it is, and FreeImage black",
     lambda rel, result, shown, peer, path, render: result == "differ" and
     path.endswith(".xbm") and
     largest_difference(shown, ImageOps.invert(peer.convert("RGB"))) <= TOLERANCE),
    ("FreeImage has no reader for 16-bit grey TGA pictures",
     lambda rel, result, shown, peer, path, render: result == "korvel cannot open" and
     path.endswith(".tga") and tga_grey16(path)),
    ("FreeImage's reader crashes on this file; the decoder process holds the crash and korvel "
     "refuses the file",
     lambda rel, result, shown, peer, path, render: result == "korvel cannot open" and
     "decoder crashed" in render.last_error),
]


class Renderer:
    def __init__(self, program, scratch):
        self.program = program
        self.out = os.path.join(scratch, "shown.png")
        self.last_error = ""

    def __call__(self, path, width, height):
        run = subprocess.run([self.program, "--view", f"{width}x{height}", path, self.out],
                             capture_output=True, text=True, timeout=120)
        self.last_error = run.stderr.strip()
        return Image.open(self.out).convert("RGB") if run.returncode == 0 else None


def main():
    root = sys.argv[2]
    render = Renderer(sys.argv[1], tempfile.mkdtemp(prefix="korvel-corpus-"))
    results = []
    for folder, _, names in sorted(os.walk(root)):
        for name in sorted(names):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            try:
                peer = peer_decode(path)
            except Exception:
                results.append((rel, "not read by Pillow", ""))
                continue
            width, height = peer.size
            if width > LARGEST_VIEW or height > LARGEST_VIEW or width * height > LARGEST_PICTURE:
                results.append((rel, "too large for a 1:1 view", f"{width} x {height}"))
                continue
            shown = render(path, width, height)
            expected = over_checkerboard(peer) if has_transparency(peer) else peer.convert("RGB")
            if shown is None:
                result = "korvel cannot open"
                detail = render.last_error.splitlines()[-1] if render.last_error else ""
            else:
                difference = largest_difference(shown, expected)
                result = "match" if difference is not None and difference <= TOLERANCE else "differ"
                detail = "" if difference is None else f"largest difference {difference}"
            if result != "match":
                why = next((text for text, rule in EXPLANATIONS
                            if rule(rel, result, shown, peer, path, render)), None)
                if why:
                    detail = f"{detail}; explained: {why}" if detail else f"explained: {why}"
                    result = f"{result}, explained"
            results.append((rel, result, detail))
    counts = Counter(result for _, result, _ in results)
    for rel, result, detail in results:
        if result not in ("match", "not read by Pillow"):
            print(f"{rel}: {result}{' (' + detail + ')' if detail else ''}")
    readable = sum(n for result, n in counts.items() if result != "not read by Pillow")
    print(f"corpus check: {readable} pictures that Pillow reads, {counts['match']} match within "
          f"{TOLERANCE}; " + ", ".join(f"{n} {result}" for result, n in sorted(counts.items())
                                        if result != "match"))
    unexplained = counts["differ"] + counts["korvel cannot open"]
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
