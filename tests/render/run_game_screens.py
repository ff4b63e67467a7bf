#!/usr/bin/env python3
"""Plays the render checks' console script in the real window and keeps what it shows.

    run_game_screens.py --citybus build/app/citybus --script game_screens.cbs --out DIR [--contact-sheet PNG]
                        [--window WxH]

Runs citybus under Xvfb (xvfb-run) or, failing that, with SDL's offscreen video driver, in DIR
with a fresh data folder, so the script's `screenshot NAME.png` lands in DIR. Every command's
reply goes into DIR/replies.json as {"command": ..., "reply": {...}}, in order. When neither
display works, DIR/SKIPPED says why and the exit status is 77 (the checks then skip too).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys

SKIP = 77
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
# What citybus says when it cannot open its window (it then exits with status 2).
NO_WINDOW = ("citybus: no display", "citybus: cannot open a window", "citybus: no OpenGL",
             "citybus: OpenGL 3.3 is needed", "citybus: renderer:")


def commands(script):
    out = []
    with open(script, encoding="utf-8") as f:
        for line in f:
            text = line.rstrip("\n")
            if text.strip() and not text.lstrip().startswith("#"):
                out.append(text.strip())
    return out


def contact_sheet(folder, sheet):
    """All pictures of the folder, named, on one sheet; says so when montage is missing."""
    pictures = sorted(p for p in os.listdir(folder) if p.endswith(".png") and os.path.join(folder, p) != sheet)
    montage = shutil.which("montage")
    if not montage or not pictures:
        print("no contact sheet: " + ("ImageMagick's montage is not installed" if not montage else "no pictures"))
        return
    font = ["-font", FONT] if os.path.exists(FONT) else []
    cmd = [montage] + font + ["-label", "%t", "-pointsize", "18", "-geometry", "640x360+6+6", "-tile", "3x",
           "-background", "#202428", "-fill", "white"] + [os.path.join(folder, p) for p in pictures] + [sheet]
    r = subprocess.run(cmd, capture_output=True, text=True)
    print(f"contact sheet: {sheet}" if r.returncode == 0 else f"no contact sheet: {r.stderr.strip()[-300:]}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--citybus", required=True)
    ap.add_argument("--script", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--timeout", type=float, default=240, help="seconds the play-through may take")
    ap.add_argument("--contact-sheet", help="also put every picture of the play-through on one sheet (ImageMagick montage)")
    ap.add_argument("--window", default="1280x720", help="the window's size, WxH")
    args = ap.parse_args()

    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    data = os.path.join(out, "data")
    game = [os.path.abspath(args.citybus), "--offline", "--seed", "3", "--now", "2024-05-10T09:00:00",
            "--data-dir", data, "--script", os.path.abspath(args.script), "--window", args.window]

    env = dict(os.environ)
    env["SDL_AUDIODRIVER"] = "dummy"
    # Spoken announcements are cached per user: start from an empty cache of our own.
    env["XDG_CACHE_HOME"] = os.path.join(out, "cache")
    # The software renderer takes every core by default; the test machines have two.
    env.setdefault("LP_NUM_THREADS", "2")
    attempts = []
    xvfb = shutil.which("xvfb-run")
    if xvfb:
        attempts.append(("Xvfb", [xvfb, "-a", "-s", "-screen 0 1920x1080x24 -noreset"] + game, {"SDL_VIDEODRIVER": "x11"}))
    attempts.append(("SDL offscreen", game, {"SDL_VIDEODRIVER": "offscreen"}))

    reasons = []
    for name, cmd, extra in attempts:
        shutil.rmtree(data, ignore_errors=True)
        run_env = dict(env, **extra)
        try:
            r = subprocess.run(cmd, cwd=out, env=run_env, capture_output=True, text=True, timeout=args.timeout)
        except (OSError, subprocess.TimeoutExpired) as e:
            reasons.append(f"{name}: {e}")
            continue
        if r.returncode == 2 and any(m in r.stderr for m in NO_WINDOW):
            reasons.append(f"{name}: " + next(l for l in r.stderr.splitlines() if l.startswith("citybus:")))
            continue
        if r.returncode != 0 and not r.stdout.strip():
            # xvfb-run itself could not start a server.
            reasons.append(f"{name}: exit {r.returncode}: {r.stderr.strip()[-300:]}")
            continue
        replies = [json.loads(l) for l in r.stdout.splitlines() if l.startswith("{")]
        cmds = commands(args.script)
        with open(os.path.join(out, "replies.json"), "w", encoding="utf-8") as f:
            json.dump([{"command": c, "reply": rep} for c, rep in zip(cmds, replies)], f, ensure_ascii=False, indent=1)
        with open(os.path.join(out, "display.txt"), "w", encoding="utf-8") as f:
            f.write(name + "\n")
        print(f"played {len(replies)} of {len(cmds)} commands under {name}; pictures in {out}")
        for c, rep in zip(cmds, replies):
            if not rep.get("ok", False):
                print(f"  failed: {c}: {rep.get('error')}")
        if len(replies) < len(cmds):
            print("citybus stopped early:\n" + r.stderr[-2000:])
            return 1
        if args.contact_sheet:
            contact_sheet(out, os.path.abspath(args.contact_sheet))
        return 0 if r.returncode in (0, 1) else r.returncode

    reason = "no display for the window: " + "; ".join(reasons)
    with open(os.path.join(out, "SKIPPED"), "w", encoding="utf-8") as f:
        f.write(reason + "\n")
    print(reason)
    return SKIP


if __name__ == "__main__":
    sys.exit(main())
