#!/usr/bin/env python3
"""The headless demo of scripts/play leaves the player's saved game alone.

    demo_data.py --citybus PATH --demo scripts/demo

In a temporary home (HOME, XDG_DATA_HOME and TMPDIR all inside it) a player's game is saved in
the default data folder first: consent given, a company founded, coins changed. Then the demo runs
as scripts/play runs it without a display. It must drive to its end, and afterwards every file of
the home is as it was (same names, same bytes) and its temporary data folder is gone.
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

SAVED_GAME = "\n".join([
    "until active Argeexy 10",
    "click Argeexy",
    "until active CreateCmpPlane 10",
    "type Cmpnames_0 快乐公交",
    "type Cmpnames_1 小王",
    "click CreateCMP",
    "click closeBtn",
    "set money 12345",
    "wait 1",
    "",
])


def snapshot(root):
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root)] = hashlib.sha256(f.read()).hexdigest()
    return files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--citybus", required=True)
    ap.add_argument("--demo", required=True)
    args = ap.parse_args()
    home = tempfile.mkdtemp(prefix="citybus-demo-home-")
    try:
        xdg, tmp = os.path.join(home, "share"), os.path.join(home, "tmp")
        os.makedirs(xdg)
        os.makedirs(tmp)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(HOME=home, XDG_DATA_HOME=xdg, TMPDIR=tmp, SDL_AUDIODRIVER="dummy",
                   CITYBUS=os.path.abspath(args.citybus))

        saved = subprocess.run([args.citybus, "--headless", "--offline", "--script", "-"], input=SAVED_GAME,
                               capture_output=True, text=True, env=env, timeout=60)
        if saved.returncode != 0 or not os.path.isdir(os.path.join(xdg, "citybus")):
            sys.exit(f"could not save a game in the default data folder ({saved.returncode}):\n{saved.stdout}\n{saved.stderr}")
        before = snapshot(home)

        demo = subprocess.run([args.demo, "--offline", "--seed", "7"], capture_output=True, text=True, env=env, timeout=120)
        failures = []
        if demo.returncode != 0 or "demo finished" not in demo.stdout:
            failures.append(f"the demo did not finish ({demo.returncode}):\n{demo.stdout[-1500:]}\n{demo.stderr[-1500:]}")
        after = snapshot(home)
        for name in sorted(set(before) | set(after)):
            if name not in after:
                failures.append(f"{name} was removed")
            elif name not in before:
                failures.append(f"{name} was added")
            elif before[name] != after[name]:
                failures.append(f"{name} was changed")
        if os.listdir(tmp):
            failures.append(f"the demo left {os.listdir(tmp)} in TMPDIR")
        print(f"saved game: {len(before)} files; after the demo: {len(after)} files")
        for f in failures:
            print("FAIL:", f)
        sys.exit(1 if failures else 0)
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
