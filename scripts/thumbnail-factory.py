"""Thumbnails made as Nautilus and Nemo make them: gnome-desktop's thumbnail factory guesses each
picture's type as the file manager does, runs the thumbnailer entry it finds for that type under
its sandbox, and keeps the result in the thumbnail cache, where the file manager looks it up.

Usage: thumbnail-factory.py KORVEL_RENDER SCRATCH. The factory must find only korvel's entry, and
korvel-render in the sandbox's /usr. Each cached thumbnail must carry the picture's URI and
modification time, fit the size asked, and hold exactly the pixels that KORVEL_RENDER --size
draws: then korvel's scaler made it. Prints one line a failure; exits 1 on any."""

import os
import subprocess
import sys

import gi

gi.require_version("GnomeDesktop", "3.0")
from gi.repository import Gio, GLib, GnomeDesktop  # noqa: E402
from PIL import Image  # noqa: E402

SIZES = {128: GnomeDesktop.DesktopThumbnailSize.NORMAL, 256: GnomeDesktop.DesktopThumbnailSize.LARGE}

# Name (its extension is what the file manager's type guess reads), width, height. Beside PNG,
# types that the MIME database names otherwise than the formats' old names: a PCX is
# image/vnd.zbrush.pcx, an SGI picture named .rgb is image/x-rgb; and WebP, which Debian's
# gdk-pixbuf cannot read without a plug-in.
PICTURES = [
    ("wide.png", 300, 200),
    ("tall.pcx", 120, 400),
    ("photo.rgb", 260, 260),
    ("small.png", 40, 30),
    ("web.webp", 180, 90),
]


def make_picture(path, width, height):
    picture = Image.new("RGB", (width, height))
    picture.putdata([((x * 7) % 256, (y * 5) % 256, ((x ^ y) * 3) % 256)
                     for y in range(height) for x in range(width)])
    picture.save(path, format="SGI" if path.endswith(".rgb") else None)


def main():
    render, scratch = sys.argv[1], sys.argv[2]
    failures = []
    for name, width, height in PICTURES:
        path = os.path.join(scratch, name)
        make_picture(path, width, height)
    broken = os.path.join(scratch, "broken.png")
    with open(broken, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4)

    for side, size in SIZES.items():
        factory = GnomeDesktop.DesktopThumbnailFactory.new(size)
        for name, width, height in PICTURES:
            path = os.path.join(scratch, name)
            uri = Gio.File.new_for_path(path).get_uri()
            mtime = int(os.stat(path).st_mtime)
            with open(path, "rb") as picture_file:
                mime, _ = Gio.content_type_guess(name, picture_file.read(4096))
            case = f"{name} ({mime}) at {side}"
            if not factory.can_thumbnail(uri, mime, mtime):
                failures.append(f"{case}: no thumbnailer is registered for the type")
                continue
            try:
                factory.save_thumbnail(factory.generate_thumbnail(uri, mime, None), uri, mtime, None)
            except GLib.Error as error:
                failures.append(f"{case}: the factory made no thumbnail: {error.message}")
                continue
            cached = factory.lookup(uri, mtime)
            if not cached:
                failures.append(f"{case}: the file manager finds no thumbnail in the cache")
                continue
            thumbnail = Image.open(cached)
            if (thumbnail.text.get("Thumb::URI"), thumbnail.text.get("Thumb::MTime")) != (uri, str(mtime)):
                failures.append(f"{case}: the cached keys are {thumbnail.text}")
            scale = min(1.0, side / max(width, height))
            if max(thumbnail.size) != max(width, height) * scale:
                failures.append(f"{case}: the thumbnail is {thumbnail.size[0]}x{thumbnail.size[1]}")
            reference = os.path.join(scratch, f"reference-{side}-{name}.png")
            subprocess.run([render, "--size", str(side), path, reference], check=True)
            if thumbnail.convert("RGB").tobytes() != Image.open(reference).convert("RGB").tobytes():
                failures.append(f"{case}: the pixels are not korvel-render's")

        # A picture the decoder refuses gets no thumbnail, and the factory goes on.
        try:
            factory.generate_thumbnail(Gio.File.new_for_path(broken).get_uri(), "image/png", None)
            failures.append(f"broken.png at {side}: the factory made a thumbnail")
        except GLib.Error:
            pass

    for failure in failures:
        print(f"thumbnail factory: {failure}")
    if not failures:
        print(f"thumbnail factory: {len(PICTURES) * len(SIZES)} thumbnails are korvel-render's")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
