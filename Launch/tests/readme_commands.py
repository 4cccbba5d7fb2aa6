#!/usr/bin/env python3
"""Runs every command line of the given documents that starts the game
(`./run.sh ...`, with any `NAME=value` prefixes), as the shell would run it.

run.sh itself is run, with its setup and build stood in for by a `bash` on the
PATH that does nothing for those two scripts, and its build folder pointed
(GH_BUILD_DIR) at a private copy of the test tree's game: what run.sh then does
(its folder, the System folder, `exec ./Glasshollow3 "$@"`) is what a player's
run does. Each line runs in a private home. A line must show what it says:
PLAYTIMEDEMO= plays to its end and exits with 0, AUDIORECORD=<file> leaves that
WAV file written, a map named is the one played; a line that runs until it is
stopped must reach the engine and then end cleanly on SIGTERM.

  readme_commands.py --exe <game> --source <repo> --work <folder> DOC...
"""
import argparse
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

STARTED = "The game engine runs its first tick"
DEMO_ENDED = "The players' path on map "
ASSIGNMENT = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)=(.*)$", re.S)
# Bounds on a run, not verdicts: a run that keeps inside them is judged by its
# exit code, its log and its files alone.
RUN_BOUND_SECONDS = 240
STOP_BOUND_SECONDS = 20


def code_texts(path):
    """(line number, text) of every code line and inline code span of a Markdown file."""
    texts = []
    fenced = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.lstrip().startswith("```"):
                fenced = not fenced
                continue
            if fenced or line.startswith("    ") or line.startswith("\t"):
                texts.append((number, line.strip()))
            else:
                texts.extend((number, span) for span in re.findall(r"`([^`]+)`", line))
    return texts


def run_lines(docs):
    """The game's command lines in DOCS: (where, text, env prefixes, arguments)."""
    found = []
    for doc in docs:
        for number, text in code_texts(doc):
            if "./run.sh" not in text:
                continue
            try:
                words = shlex.split(text, comments=True)
            except ValueError:
                continue
            if "./run.sh" not in words:
                continue
            at = words.index("./run.sh")
            if not all(ASSIGNMENT.match(w) for w in words[:at]):
                continue
            env = dict(ASSIGNMENT.match(w).groups() for w in words[:at])
            where = "%s:%d" % (os.path.basename(doc), number)
            found.append((where, text, env, words[at + 1:]))
    return found


def check_run_sh(source):
    """The stand-in for run.sh's setup and build holds only while run.sh calls them through bash."""
    body = [l.strip() for l in open(os.path.join(source, "run.sh"), encoding="utf-8")
            if l.strip() and not l.lstrip().startswith("#")]
    text = "\n".join(body)
    for script in ("scripts/setup.sh", "scripts/build_game.sh"):
        if not re.search(r"(^|\n)bash %s\b" % re.escape(script), text):
            sys.exit("run.sh no longer runs 'bash %s': the stand-in for it here must follow" % script)
    if re.search(r"\b(cmake|ninja|make|apt-get)\b", text):
        sys.exit("run.sh builds or installs by itself: this test would build in the test tree")
    if "GH_BUILD_DIR" not in text:
        sys.exit("run.sh no longer takes its build folder from GH_BUILD_DIR")


def make_game_copy(exe, tree):
    """TREE/Game as the game tree: the System folder's files copied, the program
    linked in, Data linked (the game only reads it), Save empty."""
    sysdir = os.path.dirname(os.path.abspath(exe))
    game = os.path.join(tree, "Game")
    system = os.path.join(game, "System")
    os.makedirs(system)
    os.makedirs(os.path.join(game, "Save"))
    os.symlink(os.path.realpath(os.path.join(sysdir, "..", "Data")), os.path.join(game, "Data"))
    for name in os.listdir(sysdir):
        path = os.path.join(sysdir, name)
        if name == "Glasshollow3" or name.endswith(".log") or not os.path.isfile(path):
            continue
        shutil.copy2(path, system)
    # A hard link, not a symbolic one: the game writes its log beside the
    # program file it resolves, which must be the copy's.
    try:
        os.link(os.path.abspath(exe), os.path.join(system, "Glasshollow3"))
    except OSError:
        shutil.copy2(exe, system)
    return system


def write_bash_stand_in(folder):
    os.makedirs(folder)
    path = os.path.join(folder, "bash")
    with open(path, "w", encoding="utf-8") as f:
        f.write("#!/bin/sh\n"
                "# run.sh's setup and build: the test tree has built the game already.\n"
                "case \"$1\" in scripts/setup.sh|scripts/build_game.sh) exit 0;; esac\n"
                "echo \"run.sh ran 'bash $*', which this test does not stand in for\" >&2\n"
                "exit 97\n")
    os.chmod(path, 0o755)


def switch(name, env, args):
    """The value of NAME= where the line gives it (prefix or argument), and whether it is an argument."""
    for a in args:
        m = ASSIGNMENT.match(a)
        if m and m.group(1).upper() == name:
            return m.group(2), True
    if name in env:
        return env[name], False
    return None, False


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def run_one(index, line, opts, stand_in):
    """Runs one command line; returns a list of faults (empty when it did what it shows)."""
    where, text, env, args = line
    work = os.path.join(opts.work, "run%d" % index)
    tree = os.path.join(work, "build")
    system = make_game_copy(opts.exe, tree)
    home = os.path.join(work, "home")
    full_env = dict(os.environ)
    for var, sub in (("XDG_DATA_HOME", "data"), ("XDG_STATE_HOME", "state"),
                     ("XDG_DOCUMENTS_DIR", "docs"), ("XDG_RUNTIME_DIR", "run")):
        os.makedirs(os.path.join(home, sub))
        full_env[var] = os.path.join(home, sub)
    # No display and no sound card are needed: headless, the sound renders on demand.
    full_env["SDL_VIDEODRIVER"] = "offscreen"
    full_env["ALSOFT_DRIVERS"] = "null"
    full_env["GH_BUILD_DIR"] = tree
    full_env["PATH"] = stand_in + os.pathsep + full_env.get("PATH", "")
    full_env.update(env)

    demo, _ = switch("PLAYTIMEDEMO", env, args)
    wav, _ = switch("AUDIORECORD", env, args)
    wav_path = os.path.join(system, wav) if wav else None
    log_path = os.path.join(system, "Glasshollow3_0.log")
    if wav_path and os.path.exists(wav_path):
        # Only what this run writes counts (the game folder may hold an earlier recording).
        os.remove(wav_path)
    faults = []
    with open(os.path.join(work, "output.txt"), "wb") as out:
        game = subprocess.Popen(["/bin/bash", os.path.join(opts.source, "run.sh")] + args,
                                cwd=opts.source, env=full_env, stdout=out, stderr=subprocess.STDOUT)
        if demo is not None:
            try:
                rc = game.wait(RUN_BOUND_SECONDS)
            except subprocess.TimeoutExpired:
                game.kill()
                game.wait()
                rc = None
                faults.append("did not end within %d s, though it plays a time demo" % RUN_BOUND_SECONDS)
            if rc is not None and rc != 0:
                faults.append("exited with %d" % rc)
            if DEMO_ENDED not in read(log_path):
                faults.append("the log does not tell the demo's end ('%s...')" % DEMO_ENDED)
        else:
            # Runs until it is told to stop: once it has reached the engine, SIGTERM ends it cleanly.
            deadline = time.monotonic() + RUN_BOUND_SECONDS
            while STARTED not in read(log_path) and game.poll() is None and time.monotonic() < deadline:
                time.sleep(0.2)
            if game.poll() is not None:
                faults.append("ended by itself with %d before it was stopped" % game.returncode)
            elif STARTED not in read(log_path):
                faults.append("did not reach the engine within %d s" % RUN_BOUND_SECONDS)
            if game.poll() is None:
                game.send_signal(signal.SIGTERM)
                try:
                    rc = game.wait(STOP_BOUND_SECONDS)
                    if rc != 0:
                        faults.append("exited with %d on SIGTERM" % rc)
                except subprocess.TimeoutExpired:
                    game.kill()
                    game.wait()
                    faults.append("did not end on SIGTERM")
    for map_name in (a for a in args if a.lower().endswith(".gh3")):
        if "The map %s is left" % map_name not in read(log_path):
            faults.append("the log does not tell that the map %s was played" % map_name)
    if wav_path:
        data = open(wav_path, "rb").read() if os.path.isfile(wav_path) else b""
        if len(data) <= 44 or data[:4] != b"RIFF" or data[8:12] != b"WAVE":
            faults.append("left no WAV recording at %s (%d bytes)" % (wav_path, len(data)))
    if faults:
        faults.append("output:\n" + read(os.path.join(work, "output.txt"))[-3000:])
        faults.append("log tail:\n" + read(log_path)[-3000:])
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("docs", nargs="+")
    opts = parser.parse_args()
    opts.source = os.path.abspath(opts.source)
    opts.work = os.path.abspath(opts.work)
    check_run_sh(opts.source)
    shutil.rmtree(opts.work, ignore_errors=True)
    stand_in = os.path.join(opts.work, "stand-in")
    write_bash_stand_in(stand_in)

    lines = run_lines(opts.docs)
    if not any(switch("PLAYTIMEDEMO", env, args)[0] for _, _, env, args in lines):
        sys.exit("no time demo line found in %s: the documents' command lines were not read" % opts.docs)
    runs = []
    seen = {}
    for line in lines:
        where, text, env, args = line
        if any(c in text for c in "<>[]"):
            print("skipped %s: `%s` shows a placeholder, not a command" % (where, text))
            continue
        if any(a.upper() in ("-HOST",) or a.upper().startswith("-CONNECT") for a in args):
            print("skipped %s: `%s` waits for a partner (the co-op tests play two games)" % (where, text))
            continue
        key = (tuple(sorted(env.items())), tuple(args))
        if key in seen:
            print("%s: `%s` is the line of %s" % (where, text, seen[key]))
            continue
        seen[key] = where
        runs.append(line)
    with ThreadPoolExecutor(max_workers=3) as pool:
        results = list(pool.map(lambda p: run_one(p[0], p[1], opts, stand_in), enumerate(runs)))
    failed = 0
    for line, faults in zip(runs, results):
        where, text = line[0], line[1]
        if faults:
            failed += 1
            print("FAILED %s: `%s`\n  %s" % (where, text, "\n  ".join(faults)))
        else:
            print("ok %s: `%s`" % (where, text))
    if failed:
        sys.exit("%d of %d command lines do not do what they show" % (failed, len(runs)))
    shutil.rmtree(opts.work, ignore_errors=True)


if __name__ == "__main__":
    main()
