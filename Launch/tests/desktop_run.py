#!/usr/bin/env python3
"""The game on a desktop, as a player meets it: started under an X server
(run this under xvfb-run), it shows the main menu in its own window, the
keys lead through the menus into the first map, and walking changes the
picture. Every picture is taken from the X server, never from the render
device, so a frame that does not reach the window fails the run.

    xvfb-run -a -s "-screen 0 1024x768x24" python3 desktop_run.py <Glasshollow3> [--update]

--update writes the grabs as the new reference pictures instead of comparing.
"""
import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCES = os.path.join(HERE, "data", "desktop")
TITLE = "Glasshollow 3"
# Pictures are compared on every STEP-th pixel of every STEP-th row.
STEP = 4
# Within tolerance: at most this share of the sampled pixels is off by more
# than FAR in a channel, and the mean difference stays under MEAN. The HUD's
# clock and the map's moving parts change a little between runs.
FAR = 40
FAR_SHARE = 0.03
MEAN = 6.0
# Waits are bounded by how long the slowest machine may need, not by how
# long things take: each wait ends as soon as what it waits for is there.
PATIENCE = 120.0


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


# --- Pictures -----------------------------------------------------------------
class Picture:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb


def difference(a, b):
    """(share of pixels off by more than FAR, mean channel difference)."""
    if (a.width, a.height) != (b.width, b.height):
        return 1.0, 255.0
    far = 0
    total = 0
    for i in range(0, len(a.rgb), 3):
        d = max(abs(a.rgb[i] - b.rgb[i]), abs(a.rgb[i + 1] - b.rgb[i + 1]), abs(a.rgb[i + 2] - b.rgb[i + 2]))
        total += d
        if d > FAR:
            far += 1
    count = len(a.rgb) // 3
    return far / count, total / count


def read_xwd(data):
    """A ZPixmap XWD of a 24- or 32-bit TrueColor window, as sampled RGB."""
    if len(data) < 100:
        raise ValueError("short XWD")
    fields = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel != 32:
        raise ValueError("unexpected XWD layout")
    offset = header_size + ncolors * 12
    if len(data) < offset + bytes_per_line * height:
        raise ValueError("truncated XWD")

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = (shift(red_mask), shift(green_mask), shift(blue_mask))
    order = "<" if byte_order == 0 else ">"
    # Only every STEP-th pixel of every STEP-th row is kept.
    columns = (width + STEP - 1) // STEP
    out = bytearray()
    for y in range(0, height, STEP):
        row = data[offset + y * bytes_per_line:offset + y * bytes_per_line + width * 4]
        words = struct.unpack(order + "%dI" % width, row)[::STEP]
        for w in words:
            out += bytes(((w >> shifts[0]) & 0xFF, (w >> shifts[1]) & 0xFF, (w >> shifts[2]) & 0xFF))
    return Picture(columns, (height + STEP - 1) // STEP, bytes(out))


def write_png(path, picture):
    raw = b"".join(b"\0" + picture.rgb[y * picture.width * 3:(y + 1) * picture.width * 3] for y in range(picture.height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", picture.width, picture.height, 8, 2, 0, 0, 0)
    with open(path + ".tmp", "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    os.replace(path + ".tmp", path)


def read_png(path):
    """An 8-bit RGB PNG without interlacing, as this script writes them."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is no PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, bits, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if bits != 8 or colour != 2 or interlace:
                raise ValueError(path + " is not 8-bit RGB")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up = previous[i]
            corner = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        out += line
        previous = line
    return Picture(width, height, bytes(out))


# --- The game and its window -----------------------------------------------------
class Game:
    def __init__(self, exe, home):
        self.system = os.path.dirname(os.path.abspath(exe))
        self.log = os.path.join(self.system, "Glasshollow3_47.log")
        if os.path.exists(self.log):
            os.remove(self.log)
        env = dict(os.environ)
        for key, sub in (("XDG_DATA_HOME", "data"), ("XDG_STATE_HOME", "state"), ("XDG_DOCUMENTS_DIR", "docs"), ("XDG_RUNTIME_DIR", "run")):
            env[key] = os.path.join(home, sub)
            os.makedirs(env[key], mode=0o700, exist_ok=True)
        env["SDL_VIDEODRIVER"] = "x11"
        env["ALSOFT_DRIVERS"] = "null"
        self.output = open(os.path.join(home, "game.out"), "wb")
        self.process = subprocess.Popen([os.path.abspath(exe), "-NOINTRO", "-i=47"], cwd=self.system, env=env,
                                        stdout=self.output, stderr=subprocess.STDOUT)
        self.window = None

    def alive(self):
        return self.process.poll() is None

    def log_text(self):
        try:
            with open(self.log, "rb") as f:
                return f.read().decode("latin-1")
        except OSError:
            return ""

    def wait_for(self, what, test):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            if not self.alive():
                fail("the game ended (exit %s) while waiting for %s\n%s" % (self.process.returncode, what, self.log_text()))
            got = test()
            if got:
                return got
            time.sleep(0.25)
        fail("gave up waiting for %s\n%s" % (what, self.log_text()))

    def wait_for_log(self, line, after=0):
        return self.wait_for('"%s" in the log' % line, lambda: self.log_text().find(line, after) + 1)

    def find_window(self):
        def found():
            run = subprocess.run(["xdotool", "search", "--name", "^" + TITLE + "$"], capture_output=True, text=True)
            ids = run.stdout.split()
            return ids[0] if ids else None
        self.window = self.wait_for("the game window", found)
        return self.window

    def grab(self):
        run = subprocess.run(["xwd", "-id", self.window, "-silent"], capture_output=True)
        if run.returncode != 0:
            fail("the window could not be grabbed: " + run.stderr.decode(errors="replace"))
        return read_xwd(run.stdout)

    def key(self, name):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=False)
        subprocess.run(["xdotool", "key", "--delay", "120", name], check=True)

    def hold(self, name, seconds):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=False)
        subprocess.run(["xdotool", "keydown", name], check=True)
        time.sleep(seconds)
        subprocess.run(["xdotool", "keyup", name], check=True)

    def stop(self):
        if self.alive():
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                fail("the game did not end on SIGTERM")
        self.output.close()
        return self.process.returncode


def matches(game, name, update, shots):
    """Waits until the window shows the reference picture NAME; with update,
    takes the picture once the window has held still for a moment."""
    path = os.path.join(REFERENCES, name + ".png")
    if update:
        previous = None
        def settled():
            nonlocal previous
            now = game.grab()
            still = previous is not None and difference(previous, now) == (0.0, 0.0)
            previous = now
            return now if still else None
        picture = game.wait_for(name + " to hold still", settled)
        os.makedirs(REFERENCES, exist_ok=True)
        write_png(path, picture)
        print("wrote " + path)
        return picture
    reference = read_png(path)
    best = [None]
    def close():
        now = game.grab()
        share, mean = difference(reference, now)
        best[0] = (share, mean, now)
        return now if share <= FAR_SHARE and mean <= MEAN else None
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        if not game.alive():
            fail("the game ended while showing %s" % name)
        got = close()
        if got:
            return got
        time.sleep(0.5)
    share, mean, now = best[0]
    write_png(os.path.join(shots, name + "-seen.png"), now)
    fail("the window never showed %s: %.1f %% of the pixels off, mean difference %.1f (the last grab is in %s)"
         % (name, share * 100, mean, shots))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--update", action="store_true")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        fail("no X display: run this under xvfb-run")
    for tool in ("xdotool", "xwd"):
        if not shutil.which(tool):
            fail(tool + " is not installed (scripts/setup.sh installs it)")
    home = tempfile.mkdtemp(prefix="gh3-desktop-")
    shots = os.environ.get("GH_DESKTOP_SHOTS", home)
    # The pointer rests in a corner, away from the menu rows it would focus.
    subprocess.run(["xdotool", "mousemove", "0", "0"], check=False)
    game = Game(args.exe, home)
    try:
        game.find_window()
        game.wait_for_log("The front end shows its main menu")
        menu = matches(game, "main-menu", args.update, shots)
        # Single player, new game, the default difficulty: the first map loads.
        for key, page in (("Return", "show P_MenuSolo on top"), ("Return", "show P_Difficulty on top"), ("Return", "show P_LoadingScreen on top")):
            mark = len(game.log_text())
            game.key(key)
            game.wait_for_log(page, mark)
        # A key pressed while the map still loads is not the screen's answer.
        game.wait_for_log("The loading screen waits for a key", mark)
        mark = len(game.log_text())
        game.key("Return")
        game.wait_for_log("show P_hud on top", mark)
        start = matches(game, "start-view", args.update, shots)
        if difference(menu, start)[0] < 0.5:
            fail("the first map's view looks like the main menu")
        game.hold("w", 1.5)
        walked = game.grab()
        share, mean = difference(start, walked)
        if share < 0.05:
            fail("walking did not change the picture (%.1f %% of the pixels changed)" % (share * 100))
        if not game.alive():
            fail("the game ended while the player walked")
    finally:
        code = game.stop()
    if code != 0:
        fail("the game exited with %d on SIGTERM" % code)
    print("the game showed its main menu, the first map and the walk in its window")


if __name__ == "__main__":
    main()
