#!/usr/bin/env python3
"""The installed Windows program under Wine, end to end, as a user meets it.

    test_installed_program.py BUILD_DIR [--installer FILE] [--station-url URL]
    test_installed_program.py --make-reference LINUX_BUILD_DIR

BUILD_DIR is the cross build (build-windows-cross/, as scripts/build-windows leaves it). Runs
inside scripts/test-windows' environment: WINE, WINESERVER and WINEPREFIX name Wine and its
prefix, DISPLAY the private desktop of scripts/with-desktop (openbox, the tint2 tray host). In
order, it checks that:

1. the installer (BUILD_DIR/package/Velmora-*-win64-setup.exe, or --installer) installs silently
   (/S) into the prefix's Program Files\\Velmora: the program's whole folder, the Start-menu
   entries and the Apps-and-features entry;
2. the installed velmora.exe, started from its folder alone (none of the build's library paths),
   starts against the demo station (the cross build's velmora-station.exe, under Wine) on the
   address the build names (STATION_BASE_URL in BUILD_DIR/CMakeCache.txt, or --station-url to
   run the station elsewhere);
3. its log shows the five start-up steps in order, and the station was asked for the title and
   the schedule;
4. Home is drawn as the Linux program draws it (home_reference.png beside this file; see
   compare_home below);
5. a click on the play button turns it to its pause face, and the log follows what the player
   does when Wine's media backend fails to open the stream (Wine 8.0's Media Foundation has no
   http: handler, so the station is never asked for it: the test says whether it was);
6. the tray icon sits in the desktop's tray host and its menu works ("Показати вікно" shows the
   minimized window again);
7. a second start hands over to the first and ends with 0, leaving one player;
8. the menu's "Вийти" ends the player with 0, and the uninstaller (/S) leaves no file, folder,
   Start-menu entry or registry entry of it behind.

Every step waits on a condition with a deadline and stops the test with a message that names
what it waited for and what it saw.

--make-reference takes the Linux program's Home (LINUX_BUILD_DIR/bin/velmora against its own
demo station, the same title on air, the same maximized window) as the reference picture; run it
under scripts/with-desktop.
"""

import argparse
import glob
import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = os.path.join(HERE, "home_reference.png")
TITLE = "Велмора"  # the main window's name
# The title on air while Home is compared (it fits the title band, so it does not scroll).
ON_AIR = "Ранкова Ріка — Світло над містом"
# Another title, which the comparison must tell from the reference.
OTHER_ON_AIR = "Вечірній Бриз — Колискова для міста над рікою"
# The play button's middle in the maximized window (client coordinates, landscape layout; the
# Linux end-to-end tests use the same place).
PLAY_BUTTON = (966, 507)
# The comparison's grid: cells of this many pixels of the window, averaged.
CELL = 40
# Largest difference of a cell's mean colour (any channel, 0..255) and of all cells' mean.
CELL_TOLERANCE = 40
MEAN_TOLERANCE = 4.0

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"
PREFERENCES_KEY = r"HKCU\Software\Velmora"


class Failure(Exception):
    pass


def log(message):
    print(message, flush=True)


def wait_for(what, condition, seconds, seen=None):
    """Polls condition until it returns a true value, which is returned; fails after `seconds`,
    naming `what` and, when given, what `seen()` shows then."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            detail = f"\n  seen: {seen()}" if seen else ""
            raise Failure(f"{what}: not within {seconds} s{detail}")
        time.sleep(0.2)


def run(command, timeout=30, env=None, check=False):
    result = subprocess.run(command, capture_output=True, timeout=timeout, env=env)
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(command)} ended with {result.returncode}: "
                      f"{result.stderr.decode(errors='replace')}")
    return result


# --- The desktop: windows, pictures, the pointer.

def windows_of(pid):
    out = run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)]).stdout.decode()
    return out.split()


def geometry(window):
    """(x, y, width, height) of a window's client area on the screen, or None."""
    out = run(["xwininfo", "-id", window]).stdout.decode()
    values = {}
    for key, pattern in (("x", r"Absolute upper-left X:\s+(-?\d+)"),
                         ("y", r"Absolute upper-left Y:\s+(-?\d+)"),
                         ("w", r"Width:\s+(\d+)"), ("h", r"Height:\s+(\d+)")):
        match = re.search(pattern, out)
        if not match:
            return None
        values[key] = int(match.group(1))
    return values["x"], values["y"], values["w"], values["h"]


def main_window(pid):
    """The program's main window: a visible window of it at least 360 wide, named TITLE."""
    for window in windows_of(pid):
        g = geometry(window)
        if g and g[2] >= 360:
            name = run(["xdotool", "getwindowname", window]).stdout.decode().strip()
            if name == TITLE:
                return window
    return None


def maximized(window):
    state = run(["xprop", "-id", window, "_NET_WM_STATE"]).stdout.decode()
    return "MAXIMIZED_VERT" in state and "MAXIMIZED_HORZ" in state


def shot(window, path):
    """A picture of the window's client area as it is on the screen."""
    x, y, w, h = geometry(window)
    run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", path], check=True)
    return w, h


def pointer_away():
    # Over the tray host's panel, where no hover effect of the window shows.
    run(["xdotool", "mousemove", "0", "1079"])


def click(x, y, button=1):
    run(["xdotool", "mousemove", str(x), str(y), "click", str(button)], check=True)


def tray_icon():
    """The deepest window in the tray host's tree: the embedded icon."""
    hosts = run(["xdotool", "search", "--class", "tint2"]).stdout.decode().split()
    if not hosts:
        return None
    tree = run(["xwininfo", "-tree", "-id", hosts[0]]).stdout.decode()
    icons = re.findall(r"^\s+(0x[0-9a-f]+)", tree, re.MULTILINE)
    return icons[-1] if icons else None


def parent_of(window):
    out = run(["xwininfo", "-children", "-id", window]).stdout.decode()
    match = re.search(r"Parent window id: (0x[0-9a-f]+)", out)
    return match.group(1) if match else None


def place_tray_icon(icon):
    """Moves Wine's icon window within its slot of the tray host, to 1,1 and back to 0,0.

    Docked by Wine 8.0, the icon window is either drawn at the screen's corner (its Windows
    position, 0,0, taken within the slot: outside it and clipped away) or in its slot while Wine
    still takes it to be at the corner; in both cases a click in the slot reaches nothing (seen:
    no activation of the icon at all, in half of the starts on 2 cores). Wine learns where the
    window is from a move it is told about; after one, clicks reach the icon every time."""
    slot = parent_of(icon)
    if slot is None:
        raise Failure(f"the tray icon {icon} has no parent window")
    run(["xdotool", "windowmove", icon, "1", "1"], check=True)
    run(["xdotool", "windowmove", icon, "0", "0"], check=True)
    wait_for("the tray icon in its slot of the tray host",
             lambda: (geometry(icon) or (None,))[:2] == (geometry(slot) or (None,))[:2], 10,
             lambda: (geometry(icon), geometry(slot)))


def pointer_over(window):
    """Whether the X server has the pointer over a top-level `window` (an id, decimal or 0x hex)
    and not over a window on top of it, such as a tooltip."""
    out = run(["xdotool", "getmouselocation", "--shell"]).stdout.decode()
    match = re.search(r"^WINDOW=(\d+)$", out, re.MULTILINE)
    return bool(match) and int(match.group(1)) == int(window, 0)


def pointer_in(window):
    """Whether the pointer is within a window's rectangle on the screen."""
    out = run(["xdotool", "getmouselocation", "--shell"]).stdout.decode()
    x = int(re.search(r"^X=(\d+)$", out, re.MULTILINE).group(1))
    y = int(re.search(r"^Y=(\d+)$", out, re.MULTILINE).group(1))
    g = geometry(window)
    return bool(g) and g[0] <= x < g[0] + g[2] and g[1] <= y < g[1] + g[3]


# --- Pictures compared by cells.

def cells(path, size):
    """Mean colours of the grid's cells of a picture of `size`: a list of rows of (r, g, b)."""
    w, h = size
    columns, rows = max(1, round(w / CELL)), max(1, round(h / CELL))
    # -scale averages the pixels of each cell (a box filter).
    raw = run(["convert", path, "-alpha", "off", "-scale", f"{columns}x{rows}!", "-depth", "8",
               "rgb:-"], check=True).stdout
    if len(raw) != columns * rows * 3:
        raise Failure(f"can't read {path} as a {columns}x{rows} grid")
    return [[tuple(raw[(r * columns + c) * 3:(r * columns + c) * 3 + 3]) for c in range(columns)]
            for r in range(rows)]


def reference_size():
    """The size of the window the reference was taken of (its comment), e.g. (1920, 1029)."""
    out = run(["identify", "-format", "%c", REFERENCE], check=True).stdout.decode()
    match = re.search(r"window (\d+)x(\d+)", out)
    if not match:
        raise Failure(f"{REFERENCE} names no window size in its comment")
    return int(match.group(1)), int(match.group(2))


def compare_home(picture, size):
    """Compares a picture of the window with the reference: the same window size, and on a grid
    of CELL-pixel cells no cell's mean colour more than CELL_TOLERANCE off in any channel, and
    all cells' differences on average within MEAN_TOLERANCE. Under Wine the fonts are rasterised
    differently and Qt Quick draws on OpenGL rather than the software scene graph of Linux under
    Xvfb: the worst cell (the play button's shaded face) was 24 off, the mean 2. Another title
    on air moves the title band's cells by about 70; a picture that is missing, moved or
    coloured differently moves whole regions by as much or more.
    Returns (equal, text that says why)."""
    expected_size = reference_size()
    if tuple(size) != expected_size:
        return False, (f"window {size[0]}x{size[1]}, the reference's "
                       f"{expected_size[0]}x{expected_size[1]}")
    ours = cells(picture, size)
    theirs = cells(REFERENCE, size)
    worst = (0, None)
    total = 0
    count = 0
    for r, (row_a, row_b) in enumerate(zip(ours, theirs)):
        for c, (a, b) in enumerate(zip(row_a, row_b)):
            difference = max(abs(x - y) for x, y in zip(a, b))
            total += difference
            count += 1
            if difference > worst[0]:
                worst = (difference, (c * CELL, r * CELL, a, b))
    mean = total / count
    where = ""
    if worst[1]:
        x, y, a, b = worst[1]
        where = f" at the cell {x},{y} (seen {a}, reference {b})"
    why = f"largest cell difference {worst[0]}{where}, mean {mean:.2f}"
    return worst[0] <= CELL_TOLERANCE and mean <= MEAN_TOLERANCE, why


# --- The demo station's control endpoint.

def control(base, path, post=False):
    request = urllib.request.Request(base + path, method="POST" if post else "GET")
    try:
        with urllib.request.urlopen(request, timeout=5) as reply:
            return json.loads(reply.read().decode())
    except (urllib.error.URLError, OSError, ValueError):
        return None


def set_title(base, text):
    answer = control(base, "/control/title?text=" + urllib.parse.quote(text, safe=""), post=True)
    if not answer or answer.get("title") != text:
        raise Failure(f"the station did not take the title {text!r}: {answer}")


def requests(base):
    answer = control(base, "/control/log")
    return answer["requests"] if answer else []


def requested(base, prefix, port="main"):
    return [r for r in requests(base)
            if r["target"].startswith(prefix) and r["port"] == port and r["status"] == 200]


# --- Wine.

class Wine:
    def __init__(self):
        for name in ("WINE", "WINESERVER", "WINEPREFIX", "DISPLAY"):
            if not os.environ.get(name):
                raise Failure(f"{name} is not set: run this through scripts/test-windows")
        self.wine = os.environ["WINE"]
        self.prefix = os.environ["WINEPREFIX"]
        user = pwd.getpwuid(os.getuid()).pw_name
        self.drive = os.path.join(self.prefix, "drive_c")
        self.folder = os.path.join(self.drive, "Program Files", "Velmora")
        self.start_menu = os.path.join(self.drive, "ProgramData", "Microsoft", "Windows",
                                       "Start Menu", "Programs", "Велмора")
        self.user_dir = os.path.join(self.drive, "users", user)
        self.log_file = os.path.join(self.user_dir, "AppData", "Roaming", "Velmora", "Velmora",
                                     "logs", "velmora.log")
        # The installed program runs from its folder alone: none of the build's library, plugin
        # or QML paths, so that a file missing from the installer is missed.
        self.program_env = dict(os.environ)
        for name in ("WINEPATH", "QT_PLUGIN_PATH", "QML_IMPORT_PATH", "QT_QPA_PLATFORM"):
            self.program_env.pop(name, None)

    def program(self):
        return r"C:\Program Files\Velmora\velmora.exe"

    def start(self, command, env=None, output=None):
        return subprocess.Popen([self.wine] + command, env=env or os.environ,
                                stdout=output or subprocess.DEVNULL, stderr=subprocess.STDOUT)

    def call(self, command, timeout, env=None):
        return run([self.wine] + command, timeout=timeout, env=env)

    def has_key(self, key):
        return self.call(["reg", "query", key], timeout=60).returncode == 0

    def processes(self, name):
        """Ids of this prefix's processes running `name` (an .exe's file name)."""
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    command = f.read().decode(errors="replace").lower()
                with open(f"/proc/{entry}/environ", "rb") as f:
                    environ = f.read().split(b"\0")
            except OSError:
                continue
            if name.lower() in command and \
                    ("WINEPREFIX=" + self.prefix).encode() in environ:
                found.append(int(entry))
        return found

    def stale_locks(self):
        return glob.glob(os.path.join(self.user_dir, "**", "velmora-*.lock"), recursive=True)


def read_log(wine):
    try:
        with open(wine.log_file, encoding="utf-8", errors="replace") as f:
            return f.read().replace("\r\n", "\n")
    except OSError:
        return ""


def last_lines(text, count=25):
    return "\n    ".join(text.splitlines()[-count:])


def installed_files(folder):
    files = set()
    for root, _, names in os.walk(folder):
        for name in names:
            files.add(os.path.relpath(os.path.join(root, name), folder))
    return files


class Run:
    def __init__(self, args):
        self.build = os.path.abspath(args.build)
        self.wine = Wine()
        self.processes = []
        self.work = tempfile.mkdtemp(prefix="velmora-wine-e2e.")
        self.kept = os.path.join(self.build, "wine-e2e")
        installers = [args.installer] if args.installer else sorted(
            glob.glob(os.path.join(self.build, "package", "Velmora-*-win64-setup.exe")))
        if len(installers) != 1 or not os.path.isfile(installers[0]):
            raise Failure(f"no one installer in {self.build}/package (found {installers}): "
                          "scripts/build-windows makes it")
        self.installer = installers[0]
        cache = open(os.path.join(self.build, "CMakeCache.txt"), encoding="utf-8").read()
        built = re.search(r"^STATION_BASE_URL:\w+=(.*)$", cache, re.MULTILINE)
        if not built:
            raise Failure("the cross build's CMakeCache.txt names no STATION_BASE_URL")
        self.built_url = built.group(1).strip()
        station_url = args.station_url or self.built_url
        match = re.fullmatch(r"http://127\.0\.0\.1:(\d+)", station_url)
        if not match:
            raise Failure(f"the station address {station_url} is not a loopback http one: the "
                          "demo station can't stand in for it")
        self.port = int(match.group(1))
        self.control = f"http://127.0.0.1:{self.port + 1}"
        self.station_program = os.path.join(self.build, "bin", "velmora-station.exe")
        self.player = None

    def keep(self, path, name):
        os.makedirs(self.kept, exist_ok=True)
        target = os.path.join(self.kept, name)
        shutil.copyfile(path, target)
        return target

    def stop_all(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    pass
        shutil.rmtree(self.work, ignore_errors=True)

    # Leftovers of an earlier run that ended half-way: its installation, its preferences (a
    # stored quality or tray choice would change what Home shows), its log and a stale
    # single-instance lock.
    def clean_prefix(self):
        w = self.wine
        uninstaller = os.path.join(w.folder, "Uninstall.exe")
        if os.path.exists(uninstaller):
            log(f"removing an earlier installation in {w.folder}")
            w.call([r"C:\Program Files\Velmora\Uninstall.exe", "/S"], timeout=120)
            wait_for("the earlier installation removed", lambda: not os.path.exists(uninstaller),
                     60)
        if w.has_key(PREFERENCES_KEY):
            w.call(["reg", "delete", PREFERENCES_KEY, "/f"], timeout=60)
        for path in [w.log_file] + w.stale_locks():
            if os.path.exists(path):
                os.remove(path)

    def step1_install(self):
        w = self.wine
        log(f"1. installing {os.path.basename(self.installer)} silently")
        result = w.call([self.installer, "/S"], timeout=180)
        if result.returncode != 0:
            raise Failure(f"1. the installer ended with {result.returncode}")
        program = os.path.join(w.folder, "velmora.exe")
        wait_for(f"1. {program} installed", lambda: os.path.exists(program), 30)
        folder = os.path.join(self.build, "folder")
        if os.path.isdir(folder):
            expected = installed_files(folder) | {"Uninstall.exe"}
            installed = installed_files(w.folder)
            if installed != expected:
                raise Failure(f"1. the installed folder differs from the program's folder: "
                              f"missing {sorted(expected - installed)}, "
                              f"more {sorted(installed - expected)}")
            log(f"   {len(installed)} files in Program Files\\Velmora, as the program's folder")
        links = glob.glob(os.path.join(w.start_menu, "*.lnk"))
        if not any(os.path.basename(l) == "Велмора.lnk" for l in links):
            raise Failure(f"1. no Start-menu entry Велмора.lnk in {w.start_menu} ({links})")
        if not w.has_key(UNINSTALL_KEY):
            raise Failure(f"1. no Apps-and-features entry {UNINSTALL_KEY}")
        log("   the Start-menu entries and the Apps-and-features entry are there")

    def step2_start(self):
        w = self.wine
        log(f"2. the demo station on {self.port}, then the installed program "
            f"(built for {self.built_url})")
        if control(self.control, "/control/state") is not None:
            raise Failure(f"2. something answers on {self.control} already: another station")
        if not os.path.exists(self.station_program):
            raise Failure(f"2. no {self.station_program}: scripts/build-windows builds it")
        station_log = open(os.path.join(self.work, "station.log"), "w")
        station = w.start([self.station_program, "--port", str(self.port), "--title-period",
                           "3600"], output=station_log)
        self.processes.append(station)
        wait_for(f"2. the demo station answers on {self.control}",
                 lambda: station.poll() is not None or control(self.control, "/control/state"),
                 60)
        if station.poll() is not None:
            raise Failure(f"2. the demo station ended with {station.returncode}: "
                          + open(os.path.join(self.work, "station.log")).read())
        set_title(self.control, ON_AIR)
        control(self.control, "/control/log/clear", post=True)
        self.player = w.start([w.program()], env=w.program_env,
                              output=open(os.path.join(self.work, "player.log"), "w"))
        self.processes.append(self.player)

    def step3_log(self):
        w = self.wine
        log("3. the five start-up steps in the log; the title and the schedule asked for")
        step = re.compile(r"Initialization \| (\d+)/(\d+) \((\d+)%\) \| (\S+)")
        expected = [(1, 20, None), (2, 40, "Null"), (3, 60, "CustomTrayListener"),
                    (4, 80, "DataRepository"), (5, 100, "AudioRepositoryWindows")]

        def steps():
            if self.player.poll() is not None:
                raise Failure(f"3. velmora.exe ended with {self.player.returncode} while "
                              f"starting; its log:\n    {last_lines(read_log(w))}")
            return [m.groups() for m in step.finditer(read_log(w))]

        wait_for("3. five start-up steps in " + w.log_file, lambda: len(steps()) >= 5, 90,
                 lambda: last_lines(read_log(w)))
        seen = steps()
        for (n, total, percent, kind), (en, epercent, ekind) in zip(seen, expected):
            if (int(n), int(total), int(percent)) != (en, 5, epercent) or \
                    (ekind and kind != ekind):
                raise Failure(f"3. start-up steps out of order or unlike the list: {seen}")
        if len(seen) != 5:
            raise Failure(f"3. more than five start-up steps: {seen}")
        log(f"   {', '.join(f'{n}/{t} {k}' for n, t, _, k in seen)}")
        wait_for("3. the station asked for the title (/meta/now.json)",
                 lambda: requested(self.control, "/meta/now.json"), 60,
                 lambda: [r["target"] for r in requests(self.control)])
        wait_for("3. the station asked for a day's schedule (/schedule/...)",
                 lambda: requested(self.control, "/schedule/"), 60,
                 lambda: [r["target"] for r in requests(self.control)])
        log("   asked: " + ", ".join(sorted({r["target"] for r in requests(self.control)})))

    def step4_home(self):
        log("4. Home drawn as on Linux")
        window = wait_for("4. the main window shown", lambda: main_window(self.player.pid), 60,
                          lambda: windows_of(self.player.pid))
        wait_for("4. the main window maximized", lambda: maximized(window), 30)
        pointer_away()
        picture = os.path.join(self.work, "home.png")
        result = {}

        def alike():
            size = shot(window, picture)
            result["why"] = compare_home(picture, size)
            return result["why"][0]

        try:
            wait_for("4. Home like the reference", alike, 30, lambda: result["why"][1])
        except Failure as failure:
            kept = self.keep(picture, "home.png")
            raise Failure(f"{failure} (picture: {kept}, reference: {REFERENCE})")
        log(f"   like the reference: {result['why'][1]}")
        # The comparison tells another Home from the reference: another title on air.
        set_title(self.control, OTHER_ON_AIR)
        wait_for("4. Home with another title on air told from the reference",
                 lambda: not alike(), 60, lambda: result["why"][1])
        log(f"   with another title on air it differs: {result['why'][1]}")
        set_title(self.control, ON_AIR)
        self.window = window

    def face(self):
        """What the play button shows: "play" (the triangle covers its middle), "pause" (a bar
        left of the middle, the middle light) or None."""
        picture = os.path.join(self.work, "face.png")
        x, y, _, _ = geometry(self.window)
        cx, cy = x + PLAY_BUTTON[0], y + PLAY_BUTTON[1]
        run(["import", "-window", "root", "-crop", f"1x1+{cx}+{cy}", "+repage", picture],
            check=True)
        middle = run(["convert", picture, "-depth", "8", "rgb:-"], check=True).stdout
        run(["import", "-window", "root", "-crop", f"1x1+{cx - 22}+{cy}", "+repage", picture],
            check=True)
        left = run(["convert", picture, "-depth", "8", "rgb:-"], check=True).stdout
        dark = lambda rgb: len(rgb) == 3 and rgb[0] < 150 and rgb[1] < 120
        if dark(middle):
            return "play"
        if dark(left):
            return "pause"
        return None

    def step5_play(self):
        w = self.wine
        log("5. a click on the play button")
        if self.face() != "play":
            raise Failure(f"5. the play button shows {self.face()}, not its play face")
        x, y, _, _ = geometry(self.window)
        before = len(read_log(w))
        click(x + PLAY_BUTTON[0], y + PLAY_BUTTON[1])
        pointer_away()
        wait_for("5. the play button turned to its pause face", lambda: self.face() == "pause",
                 20, self.face)
        # Wine's Media Foundation opens no http stream: the backend reports its error at once
        # and goes idle, without asking the station.
        order = ["called play", "loading", "handleSourceError: 0x80004003", "idle"]

        def followed():
            text = read_log(w)[before:]
            at = text.find(order[0])
            for line in order[1:]:
                if at < 0:
                    return False
                at = text.find(line, at + 1)
            return at >= 0

        wait_for("5. the log follows play and the media backend's error (" + " -> ".join(order)
                 + ")", followed, 30, lambda: last_lines(read_log(w)[before:]))
        log("   pause face; the log: " + " -> ".join(order))
        streams = requested(self.control, "/stream/", port="stream")
        log("   the station was asked for the stream: " + (
            ", ".join(r["target"] for r in streams) if streams else
            "no (Wine's Media Foundation has no http: handler)"))

    def open_menu(self):
        icon = wait_for("the tray icon in the tray host", tray_icon, 30)

        def menus():
            return [w for w in windows_of(self.player.pid)
                    if w != self.window and (geometry(w) or (0, 0, 0, 0))[2] < 360]

        wait_for("no tray menu open before the right click", lambda: not menus(), 10,
                 lambda: [geometry(w) for w in menus()])
        place_tray_icon(icon)
        # Onto the icon, and pressed once the pointer is there. Under Wine 8.0 a right click
        # while the main window is active opens the menu and closes it again at once (the
        # program is deactivated right after; docs/windows.md): a menu counts as open once it is
        # still shown half a second later, and the icon is pressed again while there is none,
        # until the deadline. How many presses it took is printed.
        run(["xdotool", "mousemove", "--window", icon, "12", "12"], check=True)
        wait_for("the pointer on the tray icon", lambda: pointer_in(icon), 10)
        presses = []

        def opened():
            run(["xdotool", "mousedown", "3", "mouseup", "3"], check=True)
            presses.append(1)
            shown = None
            deadline = time.monotonic() + 3
            while shown is None and time.monotonic() < deadline:
                shown = next(iter(menus()), None)
                time.sleep(0.1)
            if shown is None:
                return None
            time.sleep(0.5)
            return shown if shown in menus() else None

        menu = wait_for("the tray menu opened by a right click on the icon (and still open half "
                        "a second later)", opened, 30)
        if len(presses) > 1:
            log(f"   the menu stayed open after right click {len(presses)}; the ones before "
                "opened none that stayed")
        return menu

    def choose(self, menu, index, entries=5):
        """Clicks an entry of the open tray menu, by its position from the top (the separator
        before the last entry not counted)."""
        x, y, w, h = geometry(menu)
        # Five entries of one height and a separator of about a third of it, inside a frame of
        # a few pixels.
        pitch = (h - 8) / (entries + 1 / 3)
        middle = 4 + pitch * (index + 0.5 + (1 / 3 if index == entries - 1 else 0))
        # Pressed once the pointer is over the menu: the icon's tooltip, shown while the pointer
        # rests on the icon, covers the menu's lowest entry until the pointer has left the icon.
        run(["xdotool", "mousemove", str(x + w // 2), str(y + int(middle))], check=True)
        wait_for("the pointer over the menu's entry", lambda: pointer_over(menu), 10)
        run(["xdotool", "mousedown", "1", "mouseup", "1"], check=True)

    def step6_tray(self):
        log("6. the tray menu")
        run(["xdotool", "windowminimize", self.window], check=True)
        wait_for("6. the window minimized", lambda: not main_window(self.player.pid), 20)
        menu = self.open_menu()
        self.choose(menu, 0)  # "Показати вікно"
        wait_for("6. the window shown again by the menu's \"Показати вікно\"",
                 lambda: main_window(self.player.pid), 20)
        log("   \"Показати вікно\" shows the minimized window again")

    def step7_second_start(self):
        w = self.wine
        log("7. a second start")
        before = len(read_log(w))
        second = w.call([w.program()], timeout=60, env=w.program_env)
        if second.returncode != 0:
            raise Failure(f"7. the second start ended with {second.returncode}")
        wait_for("7. the first player asked to show its window",
                 lambda: "Another start asked to show the window" in read_log(w)[before:], 20,
                 lambda: last_lines(read_log(w)[before:]))
        running = w.processes("velmora.exe")
        if running != [self.player.pid] or self.player.poll() is not None:
            raise Failure(f"7. after the second start, velmora.exe runs as {running} "
                          f"(the first is {self.player.pid})")
        log("   handed over and ended with 0; one player runs")

    def step8_end(self):
        w = self.wine
        log("8. \"Вийти\" and the uninstaller")
        menu = self.open_menu()
        self.choose(menu, 4)  # "Вийти"
        try:
            code = self.player.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure("8. the player still runs 30 s after the menu's \"Вийти\"")
        if code != 0:
            raise Failure(f"8. the player ended with {code} after \"Вийти\"")
        log("   \"Вийти\" ended the player with 0")
        if w.stale_locks():
            raise Failure(f"8. the player left its lock behind: {w.stale_locks()}")
        result = w.call([r"C:\Program Files\Velmora\Uninstall.exe", "/S"], timeout=120)
        if result.returncode != 0:
            raise Failure(f"8. the uninstaller ended with {result.returncode}")
        # The uninstaller runs on as a copy of itself in the temporary folder.
        wait_for(f"8. {w.folder} removed", lambda: not os.path.exists(w.folder), 60,
                 lambda: sorted(installed_files(w.folder)))
        if os.path.exists(w.start_menu):
            raise Failure(f"8. the Start-menu folder stays: {os.listdir(w.start_menu)}")
        wait_for(f"8. {UNINSTALL_KEY} removed", lambda: not w.has_key(UNINSTALL_KEY), 30)
        log("   no file, folder, Start-menu entry or Apps-and-features entry left")

    def main(self):
        start = time.monotonic()
        self.clean_prefix()
        self.step1_install()
        self.step2_start()
        self.step3_log()
        self.step4_home()
        self.step5_play()
        self.step6_tray()
        self.step7_second_start()
        self.step8_end()
        log(f"all passed in {time.monotonic() - start:.0f} s")


def make_reference(linux_build):
    """Home of the Linux program at the window size of the desktop, as the reference."""
    program = os.path.join(linux_build, "bin", "velmora")
    station = os.path.join(linux_build, "bin", "velmora-station")
    work = tempfile.mkdtemp(prefix="velmora-reference.")
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work + "/config",
               XDG_DATA_HOME=work + "/data", XDG_CACHE_HOME=work + "/cache")
    env.pop("QT_QPA_PLATFORM", None)
    processes = []
    try:
        # The station on a free port of its own (the picture does not depend on it), but the
        # program asks the address it was built for: read it from its cache.
        cache = open(os.path.join(linux_build, "CMakeCache.txt"), encoding="utf-8").read()
        port = int(re.search(r"^STATION_BASE_URL:\w+=http://127\.0\.0\.1:(\d+)", cache,
                             re.MULTILINE).group(1))
        base = f"http://127.0.0.1:{port + 1}"
        processes.append(subprocess.Popen([station, "--port", str(port), "--title-period",
                                           "3600"], stdout=subprocess.DEVNULL))
        wait_for("the station", lambda: control(base, "/control/state"), 30)
        set_title(base, ON_AIR)
        player = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        processes.append(player)
        window = wait_for("the main window", lambda: main_window(player.pid), 60)
        wait_for("maximized", lambda: maximized(window), 30)
        pointer_away()
        picture = os.path.join(work, "home.png")
        # Drawn once two pictures a second apart are the same.
        last = None
        for _ in range(30):
            time.sleep(1)
            size = shot(window, picture)
            now = run(["convert", picture, "rgb:-"], check=True).stdout
            if now == last:
                break
            last = now
        # At half the size: the comparison averages cells of many pixels anyway.
        run(["convert", picture, "-scale", "50%", "-define", "png:exclude-chunks=date,time",
             "-set", "comment", f"velmora Home, window {size[0]}x{size[1]}", REFERENCE],
            check=True)
        print(f"{REFERENCE}: Home at {size[0]}x{size[1]}")
    finally:
        for process in processes:
            process.kill()
            process.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?")
    parser.add_argument("--installer")
    parser.add_argument("--station-url")
    parser.add_argument("--make-reference", metavar="LINUX_BUILD_DIR")
    args = parser.parse_args()
    try:
        if args.make_reference:
            make_reference(args.make_reference)
            return 0
        if not args.build:
            parser.error("give the cross build's folder")
        test = Run(args)
        try:
            test.main()
        finally:
            test.stop_all()
    except Failure as failure:
        print(f"FAIL: {failure}", flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
