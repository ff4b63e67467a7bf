#!/usr/bin/env python3
"""The driving screen follows the bus: checks that compare one reply with another, which a
console script's fixed expectations cannot.

    driving_hud.py --citybus PATH

On route 1, headless: the speedometer's number is the bus's speed rounded to whole km/h at two
different speeds while it accelerates; and the mini-map camera stays right above the bus after
the big map has been opened and closed, while the bus drives on.
"""

import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

START = [
    "until active Argeexy 10",
    "click Argeexy",
    "until scene Scenes/MainUIScene 10",
    "level 1",
    "until scene 1 30",
    "frames 2",
    "click ctngame",
    "drive 1 0 0",
]


def sample(tag):
    """Commands that read the speed and the speedometer in the same frame."""
    return [f"# {tag}", "get Player_CarData.curspeed", "text speedText"]


def poses(tag):
    return [f"# {tag}", "pose MiniMapCamera", "pose Cars_0"]


SCRIPT = (START
          + ["wait 3"] + sample("slow")
          + ["wait 5"] + sample("fast")
          + ["click miniMap", "wait 0.5", "click ExitminiMap", "wait 3"] + poses("after the big map")
          + ["click miniMap", "drag BigMiniMap 120 80", "click ExitminiMap", "wait 2"] + poses("after a dragged big map"))


def run(citybus):
    data = tempfile.mkdtemp(prefix="citybus-hud-")
    try:
        proc = subprocess.run([citybus, "--headless", "--script", "-", "--data-dir", data, "--offline", "--seed", "5"],
                              input="\n".join(SCRIPT) + "\n", capture_output=True, text=True, timeout=120)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    replies = [json.loads(line) for line in proc.stdout.splitlines() if line.startswith("{")]
    commands = [c for c in SCRIPT if c and not c.startswith("#")]
    if proc.returncode != 0 or len(replies) != len(commands):
        sys.exit(f"citybus ended with {proc.returncode} after {len(replies)} of {len(commands)} replies:\n"
                 f"{proc.stdout[-2000:]}\n{proc.stderr[-2000:]}")
    for command, reply in zip(commands, replies):
        if not reply.get("ok"):
            sys.exit(f"`{command}` failed: {reply}")
    by_tag, i = {}, 0
    for line in SCRIPT:
        if line.startswith("# "):
            by_tag[line[2:]] = i
        elif line:
            i += 1
    return lambda tag, k: replies[by_tag[tag] + k]["value"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--citybus", required=True)
    args = ap.parse_args()
    value = run(os.path.abspath(args.citybus))
    failures = []

    shown = {}
    for tag in ("slow", "fast"):
        kmh, text = value(tag, 0), value(tag, 1)
        shown[tag] = text
        print(f"{tag}: curspeed {kmh:.2f} km/h, speedText \"{text}\"")
        if kmh < 5:
            failures.append(f"{tag}: the bus hardly moves ({kmh:.2f} km/h), the check proves nothing")
        if text != str(math.floor(kmh + 0.5)):
            failures.append(f"{tag}: the speedometer shows \"{text}\" at {kmh:.2f} km/h")
    if shown["slow"] == shown["fast"]:
        failures.append(f"the speedometer shows \"{shown['slow']}\" at both speeds")

    for tag in ("after the big map", "after a dragged big map"):
        cam, bus = value(tag, 0)["position"], value(tag, 1)["position"]
        off = math.hypot(cam[0] - bus[0], cam[2] - bus[2])
        print(f"{tag}: mini-map camera {off:.2f} m beside the bus, {cam[1] - bus[1]:.1f} m above it")
        if off > 1.0:
            failures.append(f"{tag}: the mini-map camera is {off:.1f} m away from the bus")
        if cam[1] - bus[1] < 100:
            failures.append(f"{tag}: the mini-map camera is only {cam[1] - bus[1]:.1f} m above the bus")

    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
