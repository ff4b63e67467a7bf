#!/usr/bin/env python3
"""The autopilot drives every route of the three cities, headless, through the console.

    world_routes.py --citybus PATH [--jobs N] [--levels 1,2,17] [--limit SECONDS] [--seed N]

Each route is its own citybus process on a fresh data folder: agree to the consent, choose the
route with `level N`, switch the autopilot on and wait for the run to end (GameState 6, then the
result panel). A route passes when the run is won ("任务完成") within the game-time limit (15
minutes by default) and no red-light or wrong-way fine was paid: the fines collected (`kcCoin`)
may only be the toll. Prints a table of game time and wall time per route, and the total wall
time; the exit status is 1 when a route failed.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

CITIES = [("beijing", 1, 14), ("guangzhou", 17, 28), ("shanghai", 29, 40)]
TOLL = 50  # the only fine a clean run may pay
DRIVE_REPLY = 7  # the reply of `until state 6`: the game time from the autopilot's start to the end


def route_name(level):
    for city, first, last in CITIES:
        if first <= level <= last:
            return f"{city}_{level - first:02d}"
    raise ValueError(f"no route has level number {level}")


def script(level, limit):
    return "\n".join([
        "until active Argeexy 10",
        "click Argeexy",
        "until scene Scenes/MainUIScene 10",
        f"level {level}",
        f"until scene {level} 30",
        "frames 2",
        "autopilot on",
        f"until state 6 {limit}",
        "get kcCoin",
        "until active resultPanel 10",
        "text resultTitleText",
        "",
    ])


def drive(citybus, level, limit, seed):
    """Runs one route; returns a dict with the outcome."""
    data = tempfile.mkdtemp(prefix=f"citybus-world-{level}-")
    commands = script(level, limit)
    started = time.monotonic()
    try:
        proc = subprocess.run(
            [citybus, "--headless", "--script", "-", "--data-dir", data, "--offline", "--seed", str(seed + level)],
            input=commands, capture_output=True, text=True, timeout=limit + 600)
        wall = time.monotonic() - started
        replies = []
        for line in proc.stdout.splitlines():
            try:
                replies.append(json.loads(line))
            except json.JSONDecodeError:
                pass
        out = {"level": level, "route": route_name(level), "wall": wall, "game": None, "fines": None,
               "title": None, "error": None}
        for i, r in enumerate(replies):
            if not r.get("ok"):
                out["error"] = f"{r.get('cmd')}: {r.get('error')}"
                break
            if i == DRIVE_REPLY:
                out["game"] = r.get("frames", 0) / 60.0
            if r.get("cmd") == "get":
                out["fines"] = r.get("value")
            if r.get("cmd") == "text":
                out["title"] = r.get("value")
        if out["error"] is None and len(replies) < commands.count("\n"):
            out["error"] = f"the program ended early (status {proc.returncode}): {proc.stderr.strip()[-300:]}"
        return out
    except subprocess.TimeoutExpired:
        return {"level": level, "route": route_name(level), "wall": time.monotonic() - started, "game": None,
                "fines": None, "title": None, "error": "no answer in time"}
    finally:
        shutil.rmtree(data, ignore_errors=True)


def verdict(r, limit):
    if r["error"]:
        return r["error"]
    if r["title"] != "任务完成":
        return f"not won (result title {r['title']!r})"
    if r["fines"] not in (0, -TOLL):
        return f"fined: {r['fines']} coins (a red light or the wrong way)"
    if r["game"] is None or r["game"] > limit:
        return f"over {limit / 60:.0f} minutes of game time"
    return ""


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--citybus", required=True)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--levels", help="comma-separated level numbers (default: all 38 routes)")
    ap.add_argument("--limit", type=float, default=15 * 60, help="game seconds a route may take")
    ap.add_argument("--seed", type=int, default=0, help="route N runs with seed N plus this (default 0)")
    args = ap.parse_args()
    if args.levels:
        levels = [int(x) for x in args.levels.split(",") if x.strip()]
    else:
        levels = [lv for _, first, last in CITIES for lv in range(first, last + 1)]

    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda lv: drive(args.citybus, lv, args.limit, args.seed), levels))
    total = time.monotonic() - started

    print(f"{'level':>5}  {'route':<13} {'game s':>7} {'game min':>8} {'wall s':>7} {'fines':>6}  verdict")
    failed = 0
    for r in results:
        why = verdict(r, args.limit)
        failed += bool(why)
        game = f"{r['game']:7.1f}" if r["game"] is not None else "      -"
        minutes = f"{r['game'] / 60:8.1f}" if r["game"] is not None else "       -"
        fines = f"{r['fines']:6}" if r["fines"] is not None else "     -"
        print(f"{r['level']:>5}  {r['route']:<13} {game} {minutes} {r['wall']:7.1f} {fines}  {why or 'won'}")
    games = [r["game"] for r in results if r["game"] is not None]
    print(f"{len(results)} routes, {len(results) - failed} won clean; game time {sum(games):.0f} s in all, "
          f"longest {max(games, default=0):.0f} s; wall time {total:.1f} s with {args.jobs} at a time")
    sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
