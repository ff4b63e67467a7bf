#!/usr/bin/env python3
"""What an unlucky player's machine does to the game, run against the real program.

    hazards.py --citybus build/app/citybus CASE

CASE is one of:
    two-copies      two copies started together on a fresh folder, 20 times: one runs, the other
                    says the game is already running and ends with status 3, touching nothing
    signals         SIGTERM, SIGINT and SIGHUP right after a purchase: the purchase is stored
    full-disk       a small file system of its own (a user namespace with a tmpfs; skipped where the
                    machine allows none) filled up and made read-only, at start and while playing
    config-stalls   a configuration server that never answers or trickles its body: the start
                    reaches the main menu within seconds and a quit does not wait for the server

Each case prints what it tried and what held, as counts.
"""

import argparse
import json
import os
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

FIRST_START = ["until active Argeexy 10", "click Argeexy", "until active CreateCmpPlane 10",
               "type Cmpnames_0 快乐公交", "type Cmpnames_1 小王", "click CreateCMP"]
# Bus 2 for 120 diamonds: the diamonds and the owned bus are written at the click, committed at
# the end of the next frame, or by the quit.
BUY_BUS = ["set diamond 150", "click carChoose", "click carc_2", "click unlockCarBtn"]


class Failed(Exception):
    pass


SKIPPED = 77  # the exit status CTest reads as a skipped test


def env():
    return dict(os.environ, SDL_AUDIODRIVER="dummy")


class Game:
    """One citybus process reading its console commands from a pipe, answered line by line."""

    def __init__(self, citybus, data, extra=(), window=False):
        cmd = [citybus, "--script", "-", "--data-dir", data, "--now", "2024-05-10T09:00:00"] + list(extra)
        if not window:
            cmd.insert(1, "--headless")
        e = env()
        if window:
            e["SDL_VIDEODRIVER"] = "offscreen"
            # The OpenGL driver keeps allocations to the end, as the render checks know.
            e["ASAN_OPTIONS"] = (e.get("ASAN_OPTIONS", "") + ":detect_leaks=0").strip(":")
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     env=e, text=True, encoding="utf-8", errors="replace", bufsize=1)
        self.stderr = []
        threading.Thread(target=lambda: self.stderr.extend(self.proc.stderr), daemon=True).start()

    def send(self, line, timeout=60):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        got = []

        def read():
            got.append(self.proc.stdout.readline())

        t = threading.Thread(target=read, daemon=True)
        t.start()
        t.join(timeout)
        if not got or not got[0]:
            raise Failed(f"`{line}` got no reply; stderr: {''.join(self.stderr[-20:])}")
        reply = json.loads(got[0])
        if not reply.get("ok"):
            raise Failed(f"`{line}` failed: {got[0].strip()}")
        return reply

    def run(self, lines):
        return [self.send(line) for line in lines]

    def finish(self, timeout=30):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        return self.proc.wait(timeout)


def stored(data, key):
    """The value the store file holds under key, read as another program would, or None."""
    db = sqlite3.connect(f"file:{os.path.join(data, 'citybus.db')}?mode=ro", uri=True)
    try:
        row = db.execute("SELECT ival, fval, sval FROM kv WHERE key = ?", (key,)).fetchone()
    finally:
        db.close()
    return None if row is None else next((v for v in row if v is not None), None)


def store_whole(data):
    db = sqlite3.connect(f"file:{os.path.join(data, 'citybus.db')}?mode=ro", uri=True)
    try:
        ok = db.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
        app_id = db.execute("PRAGMA application_id").fetchone()[0]
        tables = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")]
    finally:
        db.close()
    return ok and app_id == 0x43427573 and tables == ["kv"]


def case_two_copies(args):
    rounds, held = 20, 0
    for n in range(rounds):
        with tempfile.TemporaryDirectory(prefix="citybus-two-") as root:
            data = os.path.join(root, "data")
            games = [Game(args.citybus, data, ["--offline"]) for _ in range(2)]
            deadline = time.time() + 20
            while time.time() < deadline and all(g.proc.poll() is None for g in games):
                time.sleep(0.01)
            losers = [g for g in games if g.proc.poll() is not None]
            if len(losers) != 1:
                raise Failed(f"round {n}: {len(losers)} copies ended at once")
            loser, winner = losers[0], next(g for g in games if g is not losers[0])
            status = loser.proc.wait()
            time.sleep(0.05)  # the stderr reader catches up
            said = "".join(loser.stderr)
            winner.run(FIRST_START)
            if winner.finish() != 0:
                raise Failed(f"round {n}: the running copy ended with {winner.proc.returncode}")
            log = open(os.path.join(data, "citybus.log"), encoding="utf-8").read()
            names = sorted(os.listdir(data))
            checks = {
                "loser exit 3": status == 3,
                "loser says so": "already running on the data folder" in said,
                "loser wrote nothing to stdout": loser.proc.stdout.read() == "",
                "one start in the log": log.count("citybus starting") == 1,
                "store whole": store_whole(data),
                "company stored": stored(data, "hasCreateCmp3Bool") == "True",
                "money stored": stored(data, "money") == 5000,
                "no other files": set(names) - {"analytics.jsonl"} == {"citybus.db", "citybus.lock", "citybus.log"},
            }
            bad = [k for k, v in checks.items() if not v]
            if bad:
                raise Failed(f"round {n}: {', '.join(bad)}; files {names}; loser said {said!r}")
            held += 1
    # A window asked for on a folder in use: the same refusal (the message box, where one can be
    # shown, comes on top), never a hang.
    with tempfile.TemporaryDirectory(prefix="citybus-two-") as root:
        data = os.path.join(root, "data")
        first = Game(args.citybus, data, ["--offline"])
        first.send("frames 1")
        second = Game(args.citybus, data, ["--offline"], window=True)
        status = second.proc.wait(20)
        time.sleep(0.05)
        said = "".join(second.stderr)
        first.finish()
        if status != 3 or "already running on the data folder" not in said:
            raise Failed(f"window copy: exit {status}, said {said!r}")
        held += 1
    print(f"two copies: {rounds + 1} rounds tried (one with a window), {held} held "
          "(one ran, the other ended with 3 and touched nothing)")


def case_signals(args):
    cases = [("SIGTERM", signal.SIGTERM, False), ("SIGINT", signal.SIGINT, False), ("SIGHUP", signal.SIGHUP, False),
             ("SIGHUP in the window", signal.SIGHUP, True)]
    tried = held = skipped = 0
    for name, signo, window in cases:
        with tempfile.TemporaryDirectory(prefix="citybus-signal-") as root:
            data = os.path.join(root, "data")
            game = Game(args.citybus, data, ["--offline"], window=window)
            try:
                game.run(FIRST_START + ["wait 1"] + BUY_BUS)
            except Failed as e:
                if window and game.proc.poll() is not None:
                    skipped += 1
                    print(f"{name}: skipped, no window here ({''.join(game.stderr).strip()[:200]})")
                    continue
                raise
            tried += 1
            game.proc.send_signal(signo)
            status = game.proc.wait(30)
            time.sleep(0.05)
            log = open(os.path.join(data, "citybus.log"), encoding="utf-8").read()
            checks = {
                "exit 0": status == 0,
                "quit logged": f"signal {int(signo)} (" in log and "citybus ends" in log,
                "diamonds stored": stored(data, "diamond") == 30,
                "bus stored": stored(data, "carUnlockNumIntArray2") == 1,
            }
            bad = [k for k, v in checks.items() if not v]
            if bad:
                raise Failed(f"{name}: {', '.join(bad)} (exit {status}); stderr {''.join(game.stderr)[-800:]}")
            held += 1
    print(f"signals: {tried} tried, {held} held (the purchase stored), {skipped} skipped")


def lines_whole(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f.read().splitlines():
            json.loads(line)
    return True


def fill(folder):
    """Fills the file system of folder to the last byte; returns the filler's path."""
    path = os.path.join(folder, "filler")
    with open(path, "wb", buffering=0) as f:
        block = b"\0" * 65536
        try:
            while True:
                f.write(block)
        except OSError:
            pass
        try:
            while True:
                f.write(b"\0")
        except OSError:
            pass
    return path


def case_full_disk(args):
    probe = subprocess.run(["unshare", "-rm", "sh", "-c", "d=$(mktemp -d) && mount -t tmpfs -o size=1m tmpfs $d"],
                           capture_output=True, text=True)
    if probe.returncode != 0:
        print(f"full disk: skipped, this machine allows no file system of our own ({probe.stderr.strip()})")
        return SKIPPED
    r = subprocess.run(["unshare", "-rm", sys.executable, __file__, "--citybus", args.citybus, "full-disk-inside"])
    if r.returncode != 0:
        raise Failed("the full-disk runs failed")


def case_full_disk_inside(args):
    root = tempfile.mkdtemp(prefix="citybus-fs-")
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=3m", "tmpfs", root], check=True)
    data = os.path.join(root, "data")
    tried = held = 0

    context = []

    def check(name, checks):
        nonlocal tried, held
        tried += 1
        bad = [k for k, v in checks.items() if not v]
        if bad:
            raise Failed(f"{name}: {', '.join(bad)}; log {context[-12:]}")
        held += 1

    def names():
        return sorted(n for n in os.listdir(data))

    # The player's progress, saved while there is room.
    game = Game(args.citybus, data, ["--offline"])
    game.run(FIRST_START + ["wait 1"] + BUY_BUS + ["frames 2"])
    game.finish()
    before = names()
    store_bytes = open(os.path.join(data, "citybus.db"), "rb").read()

    # A start on the full disk: nothing moved aside, the progress read, the player told.
    filler = fill(root)
    game = Game(args.citybus, data, ["--offline"])
    game.run(["until scene Scenes/MainUIScene 10", "wait 1"])
    toasts = game.send("toasts")["items"]
    log = game.send("log")["items"]
    diamonds = game.send("get diamond")["value"]
    game.run(["set diamond 999", "click carChoose", "click carc_3", "frames 2"])
    status = game.finish()
    check("start on a full disk", {
        "exit 0": status == 0,
        "told the player": "存储空间不足，进度无法保存" in toasts,
        "not taken for a broken store": not any("not a valid store" in l for l in log),
        "says the disk is full": any("the disk is full" in l for l in log),
        "progress read": diamonds == 30,
        "nothing moved or added": names() == before,
        "store file unchanged": open(os.path.join(data, "citybus.db"), "rb").read() == store_bytes,
    })

    # Space back: everything saved earlier is there and the game saves again.
    os.remove(filler)
    game = Game(args.citybus, data, ["--offline"])
    game.run(["until scene Scenes/MainUIScene 10"])
    diamonds = game.send("store diamond")["value"]
    toasts = game.send("toasts")["items"]
    game.finish()
    check("space back", {
        "progress intact": diamonds == 30 and stored(data, "carUnlockNumIntArray2") == 1,
        "no toast": not any("进度无法保存" in t for t in toasts),
        "store whole": store_whole(data),
        "analytics lines whole": lines_whole(os.path.join(data, "analytics.jsonl")),
    })

    # The disk fills while playing: the purchase stays in memory, is saved once there is room again.
    game = Game(args.citybus, data, ["--offline"])
    game.run(["until scene Scenes/MainUIScene 10", "wait 1"])
    filler = fill(root)
    game.run(["set money 150000", "click carChoose", "click carc_3", "click unlockCarBtn", "frames 30"])
    toasts = game.send("toasts")["items"]
    log = game.send("log")["items"]
    in_memory = game.send("get money")["value"]
    context.extend(log + toasts + [f"money {in_memory}"])
    os.remove(filler)
    game.run(["frames 2"])
    log_after = game.send("log")["items"]
    status = game.finish()
    check("disk full while playing", {
        "exit 0": status == 0,
        "told the player": "存储空间不足，进度无法保存" in toasts,
        "logged once": sum("cannot write" in l for l in log) == 1,
        "kept in memory": in_memory == 150000 - 100000,
        "written once there is room": any("is written again" in l for l in log_after),
        "purchase stored": stored(data, "money") == 50000 and stored(data, "carUnlockNumIntArray3") == 1,
        "store whole": store_whole(data),
        "analytics lines whole": lines_whole(os.path.join(data, "analytics.jsonl")),
    })

    # A read-only file system: the same, read-only.
    subprocess.run(["mount", "-o", "remount,ro", root], check=True)
    before = names()
    game = Game(args.citybus, data, ["--offline"])
    game.run(["until scene Scenes/MainUIScene 10", "wait 1"])
    toasts = game.send("toasts")["items"]
    log = game.send("log")["items"]
    diamonds = game.send("get diamond")["value"]
    status = game.finish()
    check("read-only file system", {
        "exit 0": status == 0,
        "told the player": "无法写入存储，进度无法保存" in toasts,
        "not taken for a broken store": not any("not a valid store" in l for l in log),
        "progress read": diamonds == 30,
        "nothing moved or added": names() == before,
    })
    subprocess.run(["mount", "-o", "remount,rw", root], check=True)
    game = Game(args.citybus, data, ["--offline"])
    game.run(["until scene Scenes/MainUIScene 10"])
    game.finish()
    check("writable again", {"progress intact": stored(data, "money") == 50000, "store whole": store_whole(data)})
    subprocess.run(["umount", root])
    print(f"full disk and read-only file system: {tried} situations tried, {held} held")


class Trickle(threading.Thread):
    """An HTTP server whose answer never completes: silent (never reads) or one byte a second."""

    def __init__(self, mode):
        super().__init__(daemon=True)
        self.mode = mode
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.open = []

    def run(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.open.append(conn)
            if self.mode == "slow-body":
                threading.Thread(target=self.drip, args=(conn,), daemon=True).start()

    def drip(self, conn):
        try:
            conn.recv(65536)
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n")
            for _ in range(600):
                conn.sendall(b" ")
                time.sleep(1)
        except OSError:
            pass


def case_config_stalls(args):
    tried = held = 0
    for mode in ("hang", "slow-body"):
        server = Trickle(mode)
        server.start()
        url = f"http://127.0.0.1:{server.port}"
        with tempfile.TemporaryDirectory(prefix="citybus-stall-") as root:
            data = os.path.join(root, "data")
            started = time.time()
            game = Game(args.citybus, data, ["--config-url", url])
            game.run(["click Argeexy", "until scene Scenes/MainUIScene 30"])
            to_menu = time.time() - started
            game.run(["until active CreateCmpPlane 10", "wait 1"])
            usable = time.time() - started
            network = game.send("get NetworkOk")["value"]
            game.finish()
            tried += 1
            if to_menu > 6 or usable > 10 or network is not False:
                raise Failed(f"{mode}: main menu after {to_menu:.1f} s, usable after {usable:.1f} s, NetworkOk {network}")
            held += 1
            print(f"{mode}: main menu after {to_menu:.1f} s, menu usable after {usable:.1f} s")

            # A quit while the fetch is in flight: a signal to a headless run, and the window closing.
            for window in (False, True):
                game = Game(args.citybus, data, ["--config-url", url], window=window)
                try:
                    game.send("frames 1")
                except Failed:
                    if window and game.proc.poll() is not None:
                        print(f"{mode}: window quit skipped, no window here")
                        continue
                    raise
                tried += 1
                t0 = time.time()
                if window:
                    game.proc.stdin.write("frames 2\n")
                    game.proc.stdin.close()  # the script ends: the window quits as on its close button
                else:
                    time.sleep(0.3)  # the next frame is waiting for the answer
                    game.proc.send_signal(signal.SIGTERM)
                game.proc.wait(30)
                took = time.time() - t0
                if took > 1.5:
                    raise Failed(f"{mode}: the {'window' if window else 'headless'} quit waited {took:.1f} s")
                held += 1
                print(f"{mode}: {'window' if window else 'headless'} quit during the fetch took {took:.2f} s")
        server.sock.close()
    print(f"configuration stalls: {tried} tried, {held} held")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--citybus", required=True)
    ap.add_argument("case", choices=["two-copies", "signals", "full-disk", "full-disk-inside", "config-stalls"])
    args = ap.parse_args()
    cases = {"two-copies": case_two_copies, "signals": case_signals, "full-disk": case_full_disk,
             "full-disk-inside": case_full_disk_inside, "config-stalls": case_config_stalls}
    try:
        status = cases[args.case](args)
        if status == SKIPPED:
            return SKIPPED
    except (Failed, subprocess.SubprocessError, OSError, ValueError) as e:
        print(f"{args.case}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
