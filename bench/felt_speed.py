"""Speed as the user feels it, measured from the outside in a real X server.

Starts Xvfb at 1920 x 1080 with openbox, opens a picture in the viewer, turns the wheel through
XTest and polls a few patches of the screen every few milliseconds. For each viewer and picture
it prints the time to the first frame, the wheel step's first change on the screen and the time
until the screen settles (at the fit and at about 4 x the fit), a burst of ten notches, the CPU
time of the open and the peak memory. With --peers it measures feh, nsxiv and eog the same way,
interleaved with korvel run by run, each run starting with the next viewer, and prints korvel's
figure over each peer's. --before measures an earlier build of korvel the same way, as one more
peer.

The pictures are made once into --cache: hue across, brightness down, a grid of dark lines and
a little noise, so that every zoom moves pixels under every patch and a picture pixel (strongly
coloured) never looks like a viewer's background (grey or black).
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageDraw
from Xlib import X, XK
from Xlib import display as xdisplay
from Xlib.ext import xtest

SCREEN = (1920, 1080)
# Patch centres as fractions of the screen: off the centre, where a centred zoom moves nothing,
# and inside the fit picture in every viewer.
PATCHES = [(fx, fy) for fx in (0.32, 0.5, 0.68) for fy in (0.36, 0.5, 0.64) if (fx, fy) != (0.5, 0.5)]
PATCH = 12
QUIET_S = 0.4
STEP_TIMEOUT_S = 8.0

PICTURES = {
    "6000x4000.jpg": (6000, 4000),
    # The same picture in the scans of a progressive JPEG, as pictures of the web often are.
    "6000x4000-progressive.jpg": (6000, 4000),
    "12000x8000.jpg": (12000, 8000),
    "20000x15000.png": (20000, 15000),
}


def make_picture(path, width, height):
    hue = Image.linear_gradient("L").rotate(90).resize((width, height), Image.BILINEAR)
    hue = hue.point(lambda v: 255 - v)
    saturation = Image.new("L", (width, height), 210)
    value = Image.linear_gradient("L").resize((width, height), Image.BILINEAR)
    value = value.point(lambda v: 150 + v * 85 // 255)
    noise = Image.effect_noise((width, height), 10)
    value = ImageChops.add(value, noise, 1.0, -128)
    draw = ImageDraw.Draw(value)
    for x in range(0, width, 97):
        draw.rectangle([x, 0, x + 2, height], fill=90)
    for y in range(0, height, 89):
        draw.rectangle([0, y, width, y + 2], fill=90)
    picture = Image.merge("HSV", (hue, saturation, value)).convert("RGB")
    if path.endswith(".png"):
        picture.save(path, compress_level=1)
    else:
        picture.save(path, quality=90, progressive="progressive" in os.path.basename(path))


class Screen:
    def __init__(self, name):
        self.display = xdisplay.Display(name)
        self.root = self.display.screen().root
        self.points = [(int(fx * SCREEN[0]) - PATCH // 2, int(fy * SCREEN[1]) - PATCH // 2)
                       for fx, fy in PATCHES]

    def sample(self):
        return [self.root.get_image(x, y, PATCH, PATCH, X.ZPixmap, 0xFFFFFFFF).data
                for x, y in self.points]

    def shot(self, path):
        data = self.root.get_image(0, 0, SCREEN[0], SCREEN[1], X.ZPixmap, 0xFFFFFFFF).data
        Image.frombytes("RGB", SCREEN, data, "raw", "BGRX").save(path)

    def move_to_centre(self):
        xtest.fake_input(self.display, X.MotionNotify, x=SCREEN[0] // 2, y=SCREEN[1] // 2)
        self.display.sync()

    def press(self, action):
        kind, code, modifier = action
        if modifier:
            modifier_code = self.display.keysym_to_keycode(XK.string_to_keysym(modifier))
            xtest.fake_input(self.display, X.KeyPress, modifier_code)
        if kind == "button":
            xtest.fake_input(self.display, X.ButtonPress, code)
            xtest.fake_input(self.display, X.ButtonRelease, code)
        else:
            keycode = self.display.keysym_to_keycode(XK.string_to_keysym(code))
            xtest.fake_input(self.display, X.KeyPress, keycode)
            xtest.fake_input(self.display, X.KeyRelease, keycode)
        if modifier:
            xtest.fake_input(self.display, X.KeyRelease, modifier_code)
        self.display.sync()


def is_picture(sample):
    """Every patch strongly coloured: the whole frame is on the screen, top to bottom."""
    for data in sample:
        coloured = 0
        for i in range(0, len(data), 4):
            b, g, r = data[i], data[i + 1], data[i + 2]
            coloured += max(r, g, b) - min(r, g, b) >= 48
        if coloured < (len(data) // 4) * 0.7:
            return False
    return True


def watch(screen, reference, start, timeout=STEP_TIMEOUT_S, settled_at=None):
    """Polls until the screen differs from `reference` and then stays unchanged for QUIET_S.
    Returns (first change, settled, distinct screens seen) in seconds after start; None for
    the first two when nothing changed. With settled_at, the screen counts as settled then
    already, so that a screen which never changes settles after QUIET_S.

    A screen counts as seen when two polls in a row find it: one frame whose paint reaches the
    patches while a poll reads them is caught half drawn by that poll alone."""
    first = None
    last = settled_at
    states = 0
    previous = reference
    counted = reference
    while True:
        now = time.monotonic()
        sample = screen.sample()
        if sample != previous:
            stamp = time.monotonic() - start
            first = stamp if first is None else first
            last = stamp
            previous = sample
        else:
            if sample != counted:
                states += 1
                counted = sample
            if last is not None and now - start - last > QUIET_S:
                return first, last, states
        if now - start > timeout:
            return first, last, states
        time.sleep(0.001)


def tree_cpu_seconds(pid):
    """User and system time of the process and every descendant, reaped ones included, in the
    clock ticks of /proc: each of a process's four counts is cut to whole ticks, so a viewer of
    several processes loses more to the cut than one of a single process."""
    tick = os.sysconf("SC_CLK_TCK")
    parents = {}
    times = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parents[int(entry)] = int(fields[1])
        times[int(entry)] = sum(int(v) for v in fields[11:15])
    total = 0
    for candidate in times:
        walk = candidate
        while walk and walk != pid:
            walk = parents.get(walk, 0)
        if walk == pid:
            total += times[candidate]
    return total / tick


class CpuGroup:
    """A control group that a viewer joins before it starts: its CPU time, to the microsecond
    and with every child the viewer had, exited ones included. Needs a writable cgroup
    hierarchy with CPU accounting (v2, or v1's cpuacct); without one, usage() is None."""

    ROOTS = (("/sys/fs/cgroup", "cpu.stat"), ("/sys/fs/cgroup/unified", "cpu.stat"),
             ("/sys/fs/cgroup/cpuacct", "cpuacct.usage"))

    def __init__(self, name):
        self.path = None
        for root, counter in self.ROOTS:
            if not os.path.exists(os.path.join(root, counter)):
                continue
            path = os.path.join(root, name)
            try:
                os.mkdir(path)
            except OSError:
                continue
            self.path, self.counter = path, counter
            break

    def join(self):
        """For Popen's preexec_fn: the child moves itself in before it runs the viewer."""
        if self.path:
            with open(os.path.join(self.path, "cgroup.procs"), "w") as procs:
                procs.write(str(os.getpid()))

    def usage(self):
        if not self.path:
            return None
        with open(os.path.join(self.path, self.counter)) as counter:
            if self.counter == "cpuacct.usage":
                return int(counter.read()) / 1e9
            fields = dict(line.split() for line in counter)
            return int(fields["usage_usec"]) / 1e6

    def remove(self):
        # Empty once every process of the viewer has ended; a straggler leaves it behind.
        if not self.path:
            return
        for _ in range(50):
            try:
                os.rmdir(self.path)
                return
            except OSError:
                time.sleep(0.1)


def viewers(args):
    korvel = os.path.abspath(args.korvel)
    table = {
        # korvel: the wheel toward you zooms in; it opens maximized.
        "korvel": dict(command=[korvel], zoom_in=("button", 5, None), zoom_out=("button", 4, None),
                       steps_4x=15),
    }
    if args.before:
        # An earlier build of korvel, measured as one more peer.
        table["before"] = dict(table["korvel"], command=[os.path.abspath(args.before)])
    if args.peers:
        if shutil.which("feh"):
            # feh zooms by keys, 1.25 a step; fullscreen scales a large picture to the screen.
            table["feh"] = dict(command=["feh", "-F"], zoom_in=("key", "Up", None),
                                zoom_out=("key", "Down", None), steps_4x=6)
        if shutil.which("nsxiv"):
            table["nsxiv"] = dict(command=["nsxiv", "-f"], zoom_in=("button", 4, None),
                                  zoom_out=("button", 5, None), steps_4x=4)
        if shutil.which("eog"):
            table["eog"] = dict(command=["eog", "-f"], zoom_in=("button", 4, None),
                                zoom_out=("button", 5, None), steps_4x=29)
    return table


def measure(screen, name, viewer, picture, environment, shots, run, open_only):
    result = {}
    blank = screen.sample()
    group = CpuGroup(f"felt-speed-{os.getpid()}-{name}-{run}")
    start = time.monotonic()
    process = subprocess.Popen(viewer["command"] + [picture], env=environment,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               preexec_fn=group.join)
    try:
        deadline = start + 60
        sample = blank
        while time.monotonic() < deadline and process.poll() is None:
            sample = screen.sample()
            if is_picture(sample):
                result["first_frame"] = time.monotonic() - start
                break
            time.sleep(0.002)
        if "first_frame" not in result:
            return result
        tag = f"{name}-{os.path.basename(picture)}-{run}"
        if shots:
            screen.shot(os.path.join(shots, f"{tag}-first-frame.png"))
        # A viewer may refine the frame it drew first: wait for the screen to settle.
        _, settled, _ = watch(screen, sample, start, timeout=30,
                              settled_at=result["first_frame"])
        if settled is not None:
            result["first_settled"] = settled
        exact = group.usage()
        result["cpu"] = exact if exact is not None else tree_cpu_seconds(process.pid)
        if open_only:
            return result
        screen.move_to_centre()
        time.sleep(0.3)

        def step(action, label, shot=False):
            reference = screen.sample()
            begin = time.monotonic()
            screen.press(action)
            first, settled, states = watch(screen, reference, begin)
            if shot and shots and first is not None:
                screen.shot(os.path.join(shots, f"{tag}-{label}.png"))
            return first, settled, states

        first, settled, _ = step(viewer["zoom_in"], "fit-step", shot=True)
        result["fit_first"], result["fit_settled"] = first, settled
        step(viewer["zoom_out"], "back")
        # Ten notches away from the fit as fast as the wheel turns, then ten back.
        reference = screen.sample()
        begin = time.monotonic()
        for _ in range(10):
            screen.press(viewer["zoom_out"])
        _, settled, states = watch(screen, reference, begin)
        result["burst_settled"], result["burst_frames"] = settled, states
        for _ in range(10):
            screen.press(viewer["zoom_in"])
        watch(screen, screen.sample(), time.monotonic())
        for _ in range(viewer["steps_4x"]):
            step(viewer["zoom_in"], "towards-4x")
        firsts, settles = [], []
        for k in range(4):
            first, settled, _ = step(viewer["zoom_out"] if k % 2 == 0 else viewer["zoom_in"],
                                     "4x-step", shot=(k == 0))
            if first is not None:
                firsts.append(first)
                settles.append(settled)
        if firsts:
            result["x4_first"], result["x4_settled"] = statistics.median(firsts), statistics.median(settles)
        return result
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
        try:
            _, _, usage = os.wait4(process.pid, 0)
            process.returncode = 0
            result["peak_mb"] = usage.ru_maxrss / 1024
        except ChildProcessError:
            pass
        time.sleep(0.3)
        group.remove()


def start_x(display_name, home):
    server = subprocess.Popen(["Xvfb", display_name, "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                               "-nolisten", "tcp", "-br"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        try:
            screen = Screen(display_name)
            break
        except Exception:
            time.sleep(0.05)
    else:
        raise SystemExit("felt-speed: Xvfb did not start")
    environment = dict(os.environ, DISPLAY=display_name, HOME=home, QT_QPA_PLATFORM="xcb",
                       XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_CACHE_HOME=os.path.join(home, "cache"),
                       XDG_RUNTIME_DIR=os.path.join(home, "runtime"), GDK_BACKEND="x11")
    for folder in ("config", "data", "cache", "runtime"):
        os.makedirs(os.path.join(home, folder), mode=0o700, exist_ok=True)
    helpers = []
    if shutil.which("dbus-launch"):
        out = subprocess.run(["dbus-launch", "--sh-syntax"], env=environment, capture_output=True,
                             text=True).stdout
        for line in out.splitlines():
            if line.startswith("DBUS_SESSION_BUS_ADDRESS="):
                environment["DBUS_SESSION_BUS_ADDRESS"] = line.split("=", 1)[1].strip("';")
            if line.startswith("DBUS_SESSION_BUS_PID="):
                helpers.append(int(line.split("=", 1)[1].strip(";")))
    manager = subprocess.Popen(["openbox"], env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return server, manager, helpers, screen, environment


def free_display():
    for number in range(140, 200):
        if not os.path.exists(f"/tmp/.X{number}-lock"):
            return f":{number}"
    raise SystemExit("felt-speed: no free display number")


def fmt(value, scale=1.0, digits=0):
    return "-" if value is None else f"{value * scale:.{digits}f}"


def report(results, names, pictures):
    figures = [
        ("first frame (s)", "first_frame", 1, 2),
        ("first frame settled (s)", "first_settled", 1, 2),
        ("wheel step at fit, first change (ms)", "fit_first", 1000, 0),
        ("wheel step at fit, settled (ms)", "fit_settled", 1000, 0),
        ("wheel step at ~4x fit, first change (ms)", "x4_first", 1000, 0),
        ("wheel step at ~4x fit, settled (ms)", "x4_settled", 1000, 0),
        ("burst of 10 notches, settled (ms)", "burst_settled", 1000, 0),
        ("burst of 10 notches, screens seen", "burst_frames", 1, 0),
        ("CPU time of the open (s)", "cpu", 1, 3),
        ("peak memory (MB)", "peak_mb", 1, 0),
    ]
    for picture in pictures:
        print(f"\n## {os.path.basename(picture)}  (medians of runs; ratio = korvel / peer)")
        header = ["figure"] + names + [f"korvel/{n}" for n in names if n != "korvel"]
        print("| " + " | ".join(header) + " |")
        print("|" + "---|" * len(header))
        for label, key, scale, digits in figures:
            medians = {}
            for name in names:
                values = [r[key] for r in results[(name, picture)] if r.get(key) is not None]
                medians[name] = statistics.median(values) if values else None
            row = [label] + [fmt(medians[n], scale, digits) for n in names]
            for name in names:
                if name == "korvel":
                    continue
                mine, theirs = medians.get("korvel"), medians[name]
                row.append("-" if not mine or not theirs else f"{mine / theirs:.2f}")
            print("| " + " | ".join(row) + " |")
        # The viewers of one run open the picture one after another: comparing them run by run
        # takes out what the machine's other work does to a whole run.
        korvel_runs = results.get(("korvel", picture), [])
        for name in names:
            if name == "korvel":
                continue
            ratios = [a["cpu"] / b["cpu"] for a, b in zip(korvel_runs, results[(name, picture)])
                      if a.get("cpu") and b.get("cpu")]
            if ratios:
                below = sum(1 for r in ratios if r <= 1)
                print(f"CPU time, run by run: korvel at most {name}'s in {below} of {len(ratios)}"
                      f" runs; median ratio {statistics.median(ratios):.2f}")
        for name in names:
            missing = sum(1 for r in results[(name, picture)] if "first_frame" not in r)
            if missing:
                print(f"{name}: no frame in {missing} of {len(results[(name, picture)])} runs")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--korvel", default="build/app/korvel", help="the viewer to measure")
    parser.add_argument("--before", help="an earlier build of korvel to measure beside it")
    parser.add_argument("--peers", action="store_true", help="measure feh, nsxiv and eog too")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--picture", action="append",
                        help="a picture name of the table (%s) or a file; default 6000x4000.jpg"
                        % ", ".join(PICTURES))
    parser.add_argument("--cache", default=os.path.join(tempfile.gettempdir(), "korvel-felt-speed"))
    parser.add_argument("--shots", help="folder for screenshots at the detected moments")
    parser.add_argument("--max-megapixels", type=int, help="korvel's MaxMegapixels for the run")
    parser.add_argument("--only", action="append", help="measure only these viewers")
    parser.add_argument("--raw", help="file to write every run's figures to, as JSON")
    parser.add_argument("--open-only", action="store_true",
                        help="the first frame, CPU time and memory only, no wheel steps")
    args = parser.parse_args()

    os.makedirs(args.cache, exist_ok=True)
    pictures = []
    for name in args.picture or ["6000x4000.jpg"]:
        if name in PICTURES:
            # Alone in a folder: a viewer that decodes the folder's next picture ahead would
            # otherwise count that decode in the open's time and memory.
            folder = os.path.join(args.cache, os.path.splitext(name)[0])
            os.makedirs(folder, exist_ok=True)
            path = os.path.join(folder, name)
            if not os.path.exists(path):
                print(f"making {path}", file=sys.stderr)
                # In a process of its own: a viewer started later inherits this one's peak memory.
                part = os.path.join(args.cache, "part-" + name)
                subprocess.run([sys.executable, __file__, "--make", part,
                                *map(str, PICTURES[name])], check=True)
                os.rename(part, path)
            pictures.append(path)
        else:
            pictures.append(os.path.abspath(name))
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)

    table = viewers(args)
    if args.only:
        table = {n: v for n, v in table.items() if n in args.only}
    names = list(table)
    home = tempfile.mkdtemp(prefix="korvel-felt-")
    if args.max_megapixels:
        ini = os.path.join(home, "config", "Ombrix")
        os.makedirs(ini, exist_ok=True)
        with open(os.path.join(ini, "korvel.ini"), "w") as profile:
            profile.write(f"[Limits]\nMaxMegapixels={args.max_megapixels}\n"
                          f"MaxPictureMiB={args.max_megapixels * 4}\n")
    server, manager, helpers, screen, environment = start_x(free_display(), home)
    # The processors this run may use, which taskset may have narrowed below the machine's.
    print(f"cores: {len(os.sched_getaffinity(0))} of {os.cpu_count()}  "
          f"load before: {' '.join(f'{v:.1f}' for v in os.getloadavg())}")
    probe = CpuGroup(f"felt-speed-{os.getpid()}-probe")
    print("CPU time: " + ("a control group's, to the microsecond" if probe.path else
                          "/proc's clock ticks (no writable control group)"))
    probe.remove()
    results = {(n, p): [] for n in names for p in pictures}
    try:
        for run in range(args.runs):
            # Each run starts with another viewer, so that none always follows the same one:
            # what the one before leaves behind (memory just freed, warm caches) may change
            # what an open costs.
            order = names[run % len(names):] + names[:run % len(names)]
            for picture in pictures:
                for name in order:
                    results[(name, picture)].append(
                        measure(screen, name, table[name], picture, environment, args.shots, run,
                                args.open_only))
    finally:
        for process in (manager, server):
            process.terminate()
            process.wait()
        for pid in helpers:
            try:
                os.kill(pid, signal.SIGTERM)
            except OSError:
                pass
        shutil.rmtree(home, ignore_errors=True)
    print(f"load after: {' '.join(f'{v:.1f}' for v in os.getloadavg())}")
    if args.raw:
        with open(args.raw, "w") as raw:
            json.dump([{"viewer": n, "picture": os.path.basename(p), "runs": r}
                       for (n, p), r in results.items()], raw, indent=1)
    report(results, names, pictures)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--make":
        make_picture(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        main()
