#!/usr/bin/env python3
"""The installed game: `cmake --install` into a temporary prefix, then the installed program,
started headless from elsewhere, reaches the main menu and drives into route 1 on the data it
installed.

    installed.py --cmake CMAKE --build BUILD_DIR

Checks that the prefix holds bin/citybus, the 38 route files and the test road's file under
share/citybus/routes, the .desktop entry under share/applications and the icons under
share/icons/hicolor/SIZE/apps; that the installed program loads route 1 and plays it; and, with
the installed route file of route 1 taken away, that the program says it cannot read that very
file (so it reads the installed data, not the source tree).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

SCRIPT = "\n".join([
    "until active Argeexy 10",
    "click Argeexy",
    "until scene Scenes/MainUIScene 10",
    "scene",
    "level 1",
    "until scene 1 30",
    "frames 2",
    "active StopBay",
    "click ctngame",
    "drive 1 0 0",
    "wait 2",
    "get Player_CarData.curspeed",
    "log",
    "",
])


def play(citybus, home):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "CITYBUS_ROUTES")}
    env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "share"), SDL_AUDIODRIVER="dummy")
    proc = subprocess.run([citybus, "--headless", "--offline", "--script", "-"], input=SCRIPT, capture_output=True,
                          text=True, env=env, cwd=home, timeout=120)
    replies = [json.loads(line) for line in proc.stdout.splitlines() if line.startswith("{")]
    return proc, replies


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cmake", default="cmake")
    ap.add_argument("--build", required=True)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="citybus-install-")
    failures = []
    try:
        prefix, home = os.path.join(work, "prefix"), os.path.join(work, "home")
        os.makedirs(home)
        inst = subprocess.run([args.cmake, "--install", args.build, "--prefix", prefix], capture_output=True, text=True)
        if inst.returncode != 0:
            sys.exit(f"cmake --install failed:\n{inst.stdout}\n{inst.stderr}")

        routes = os.path.join(prefix, "share", "citybus", "routes")
        expected = ["bin/citybus", "share/applications/citybus.desktop",
                    "share/icons/hicolor/48x48/apps/citybus.png", "share/icons/hicolor/256x256/apps/citybus.png"]
        for name in expected:
            if not os.path.isfile(os.path.join(prefix, name)):
                failures.append(f"{name} is not installed")
        files = [n for n in os.listdir(routes) if n.endswith(".json")] if os.path.isdir(routes) else []
        count = len([n for n in files if n != "test_road.json"])
        if count != 38:
            failures.append(f"{count} route files installed, not 38")
        if "test_road.json" not in files:
            failures.append("the flat test road's file (test_road.json) is not installed")
        desktop = os.path.join(prefix, "share/applications/citybus.desktop")
        if os.path.isfile(desktop):
            with open(desktop, encoding="utf-8") as f:
                entry = f.read()
            for line in ("[Desktop Entry]", "Type=Application", "Exec=citybus", "Icon=citybus"):
                if line not in entry.splitlines():
                    failures.append(f"the .desktop entry lacks {line}")
        citybus = os.path.join(prefix, "bin", "citybus")

        proc, replies = play(citybus, home)
        by = {r["cmd"]: r for r in replies}  # the last reply of each verb
        if proc.returncode != 0 or len(replies) != len(SCRIPT.split("\n")) - 1:
            failures.append(f"the installed game ended with {proc.returncode} after {len(replies)} replies:\n"
                            f"{proc.stdout[-2000:]}\n{proc.stderr[-2000:]}")
        else:
            if replies[3].get("name") != "Scenes/MainUIScene":
                failures.append(f"no main menu: {replies[3]}")
            if replies[7].get("value") is not True:
                failures.append(f"route 1 was not built from its file (no StopBay): {replies[7]}")
            if not by["get"].get("value", 0) > 3:
                failures.append(f"the bus does not drive on route 1: {by['get']}")
            bad = [line for line in by["log"]["items"] if "not built" in line or "cannot be read" in line]
            if bad:
                failures.append(f"route trouble: {bad}")
        print(f"installed into {prefix}: {count} routes; route 1 played: {not failures}")

        # Without its installed file route 1 cannot be built, and the message names that file.
        missing = os.path.join(routes, "beijing_00.json")
        os.remove(missing)
        missing = os.path.join(os.path.realpath(routes), "beijing_00.json")
        proc, replies = play(citybus, home)
        logs = [r for r in replies if r["cmd"] == "log"]
        said = logs[-1]["items"] if logs else []
        if not any(missing in line for line in said):
            failures.append(f"without {missing} the game does not say so; it read its routes elsewhere: {said[-4:]}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
