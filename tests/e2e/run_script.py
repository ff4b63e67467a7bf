#!/usr/bin/env python3
"""Runs a citybus console script and checks the replies against the expectations written in it.

    run_script.py --citybus build/app/citybus [--testhost build/tests/e2e/citybus_testhost] SCRIPT

The script is an ordinary console script (the game skips every line that starts with '#', so the
same file replays by hand with `citybus --headless --script SCRIPT`). The runner reads these
comment lines:

    # options: --offline --ads fail     options of every run (after --headless --script --data-dir)
    # host: testhost                    run citybus_testhost (citybus with the test verbs
                                        video, track, trackonce, toast) instead of citybus
    # config: BODY                      serve BODY (the rest of the line, verbatim) as
                                        /Tavox/config.json on a loopback HTTP server; without it
                                        the server answers 404. `# config: none` removes it again
    # endpoint: none                   no run gets --config-url (the game's own default applies)
    # config-eval: EXPR                 serve the text of a Python expression instead, for bodies
                                        too large to write out ('{"p1":' + '[' * 50000 + ...)
    # run: MORE OPTIONS                 start another process run on the same data folder
                                        (the lines before the first `# run:` are run 1)
    # expect-exit: N                    exit status of this run (default 0)
    # expect-file: NAME contains TEXT   after this run, the data folder's file NAME contains TEXT
    # expect-file: NAME lacks TEXT      ... does not contain TEXT

and, directly after a command, its expectations:

    #> {"ok":true,"value":5000}         the reply contains these fields (objects by subset, lists
                                        element by element, numbers to 1e-4)
    #>has "text" / #>has {...}          the reply's `items` has a matching element (a text matches
                                        an item that contains it); several #>has lines must match
                                        in this order
    #>hasnot "text"                     no element of `items` matches
    #>stop                              the program ends after this command: no more replies

Every run gets --config-url pointing at the loopback server unless the options give one or the
script says `# endpoint: none`.
"""

import argparse
import functools
import http.server
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading


class ScriptError(Exception):
    pass


class Command:
    def __init__(self, line_no, text):
        self.line_no = line_no
        self.text = text
        self.expect = []  # (kind, value, line_no)


class Run:
    def __init__(self, extra):
        self.extra = extra
        self.commands = []
        self.config = None  # None: keep what the previous run served
        self.expect_exit = 0
        self.file_checks = []  # (name, mode, text, line_no)
        self.lines = []


def parse_json(text, line_no):
    try:
        return json.loads(text)
    except json.JSONDecodeError as e:
        raise ScriptError(f"line {line_no}: expectation is not JSON: {e}")


def parse_script(path):
    options, host = [], "citybus"
    endpoint = True
    runs = [Run([])]
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for no, raw in enumerate(lines, 1):
        line = raw.rstrip("\r")
        stripped = line.strip()
        run = runs[-1]
        if stripped.startswith("#>"):
            if not run.commands:
                raise ScriptError(f"line {no}: expectation without a command before it")
            body = stripped[2:]
            cmd = run.commands[-1]
            if body.startswith("hasnot "):
                cmd.expect.append(("hasnot", parse_json(body[7:], no), no))
            elif body.startswith("has "):
                cmd.expect.append(("has", parse_json(body[4:], no), no))
            elif body.strip() == "stop":
                cmd.expect.append(("stop", None, no))
            else:
                cmd.expect.append(("reply", parse_json(body, no), no))
            run.lines.append(line)
            continue
        if stripped.startswith("#"):
            directive = stripped[1:].strip()
            key, _, value = directive.partition(":")
            key = key.strip()
            if key == "options":
                options += shlex.split(value)
            elif key == "host":
                host = value.strip()
            elif key == "endpoint":
                endpoint = value.strip() != "none"
            elif key == "config-eval":
                try:
                    run.config = str(eval(value.strip(), {"__builtins__": {}}, {}))
                except Exception as e:  # a broken expression is the script's fault, said with its line
                    raise ScriptError(f"line {no}: config-eval: {e}")
            elif key == "config":
                body = line.split(":", 1)[1]
                body = body[1:] if body.startswith(" ") else body
                run.config = False if body.strip() == "none" else body
            elif key == "run":
                runs.append(Run(shlex.split(value)))
            elif key == "expect-exit":
                run.expect_exit = int(value.strip())
            elif key == "expect-file":
                parts = value.strip().split(" ", 2)
                if len(parts) != 3 or parts[1] not in ("contains", "lacks"):
                    raise ScriptError(f"line {no}: expected '# expect-file: NAME contains|lacks TEXT'")
                run.file_checks.append((parts[0], parts[1], parts[2], no))
            run.lines.append(line)
            continue
        if stripped:
            run.commands.append(Command(no, line))
        run.lines.append(line)
    runs = [r for i, r in enumerate(runs) if i > 0 or r.commands or r.file_checks]
    return options, host, runs, endpoint


def matches(expected, actual):
    if isinstance(expected, bool) or isinstance(actual, bool):
        return expected is actual if isinstance(expected, bool) else False
    if isinstance(expected, (int, float)):
        return isinstance(actual, (int, float)) and abs(expected - actual) <= 1e-4
    if isinstance(expected, dict):
        return isinstance(actual, dict) and all(k in actual and matches(v, actual[k]) for k, v in expected.items())
    if isinstance(expected, list):
        return isinstance(actual, list) and len(expected) == len(actual) and all(
            matches(e, a) for e, a in zip(expected, actual))
    return expected == actual


def item_matches(expected, item):
    if isinstance(expected, str) and isinstance(item, str):
        return expected in item
    return matches(expected, item)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, fmt, *args):
        pass


def start_server(root):
    handler = functools.partial(QuietHandler, directory=root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def check_run(index, run, proc, data_dir, failures):
    replies = []
    for n, out_line in enumerate(proc.stdout.splitlines(), 1):
        try:
            replies.append(json.loads(out_line))
        except json.JSONDecodeError:
            failures.append(f"run {index}: output line {n} is not JSON: {out_line!r}")
    stopped_at = None
    for i, cmd in enumerate(run.commands):
        reply = replies[i] if i < len(replies) else None
        if stopped_at is not None:
            if reply is not None:
                failures.append(f"line {cmd.line_no}: `{cmd.text}` ran after the program should have ended "
                                f"(line {stopped_at}): {json.dumps(reply, ensure_ascii=False)}")
            continue
        if reply is None:
            failures.append(f"line {cmd.line_no}: `{cmd.text}` got no reply")
            continue
        verb = cmd.text.split()[0]
        if reply.get("cmd") != verb:
            failures.append(f"line {cmd.line_no}: reply for `{verb}` names `{reply.get('cmd')}`")
        last = -1
        for kind, value, no in cmd.expect:
            shown = json.dumps(reply, ensure_ascii=False)
            if kind == "reply" and not matches(value, reply):
                failures.append(f"line {no}: `{cmd.text}` replied {shown}, expected {json.dumps(value, ensure_ascii=False)}")
            elif kind in ("has", "hasnot"):
                items = reply.get("items")
                if not isinstance(items, list):
                    failures.append(f"line {no}: `{cmd.text}` has no items: {shown}")
                    continue
                found = next((j for j in range(last + 1, len(items)) if item_matches(value, items[j])), None) \
                    if kind == "has" else next((j for j in range(len(items)) if item_matches(value, items[j])), None)
                if kind == "has" and found is None:
                    failures.append(f"line {no}: `{cmd.text}` items lack {json.dumps(value, ensure_ascii=False)}"
                                    f"{' after the previous match' if last >= 0 else ''}: {shown}")
                elif kind == "has":
                    last = found
                elif found is not None:
                    failures.append(f"line {no}: `{cmd.text}` items hold {json.dumps(value, ensure_ascii=False)}: {shown}")
            elif kind == "stop":
                stopped_at = no
    if stopped_at is None and len(replies) > len(run.commands):
        failures.append(f"run {index}: {len(replies) - len(run.commands)} more replies than commands")
    if proc.returncode != run.expect_exit:
        failures.append(f"run {index}: exit status {proc.returncode}, expected {run.expect_exit}")
    for name, mode, text, no in run.file_checks:
        path = os.path.join(data_dir, name)
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                content = f.read()
        except OSError as e:
            failures.append(f"line {no}: {name} cannot be read: {e}")
            continue
        if (text in content) != (mode == "contains"):
            failures.append(f"line {no}: {name} {'lacks' if mode == 'contains' else 'contains'} {text!r}")
    return replies


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--citybus", required=True)
    ap.add_argument("--testhost")
    ap.add_argument("--keep", action="store_true", help="keep the temporary data folder")
    ap.add_argument("script")
    args = ap.parse_args()

    try:
        options, host, runs, endpoint = parse_script(args.script)
    except (OSError, ScriptError, ValueError) as e:
        print(f"{args.script}: {e}", file=sys.stderr)
        return 2
    binary = args.citybus
    if host == "testhost":
        if not args.testhost:
            print("the script needs --testhost", file=sys.stderr)
            return 2
        binary = args.testhost

    work = tempfile.mkdtemp(prefix="citybus-e2e-")
    data_dir = os.path.join(work, "data")
    served = os.path.join(work, "served")
    os.makedirs(os.path.join(served, "Tavox"))
    server = start_server(served)
    config_url = f"http://127.0.0.1:{server.server_address[1]}"
    failures = []
    try:
        for index, run in enumerate(runs, 1):
            config_file = os.path.join(served, "Tavox", "config.json")
            if run.config is False and os.path.exists(config_file):
                os.remove(config_file)
            elif isinstance(run.config, str):
                with open(config_file, "w", encoding="utf-8") as f:
                    f.write(run.config)
            script_path = os.path.join(work, f"run{index}.cbs")
            with open(script_path, "w", encoding="utf-8") as f:
                f.write("\n".join(c.text for c in run.commands) + "\n")
            run_options = options + run.extra
            cmdline = [binary, "--headless", "--script", script_path, "--data-dir", data_dir] + run_options
            if endpoint and "--config-url" not in run_options:
                cmdline += ["--config-url", config_url]
            env = dict(os.environ, SDL_AUDIODRIVER="dummy")
            try:
                proc = subprocess.run(cmdline, capture_output=True, text=True, timeout=120, env=env,
                                      encoding="utf-8", errors="replace")
            except subprocess.TimeoutExpired:
                failures.append(f"run {index}: timed out")
                break
            before = len(failures)
            replies = check_run(index, run, proc, data_dir, failures)
            if len(failures) > before:
                print(f"--- run {index}: {' '.join(shlex.quote(c) for c in cmdline)}", file=sys.stderr)
                for r in replies:
                    print("    " + json.dumps(r, ensure_ascii=False), file=sys.stderr)
                print("--- stderr (last 40 lines):", file=sys.stderr)
                for line in proc.stderr.splitlines()[-40:]:
                    print("    " + line, file=sys.stderr)
    finally:
        server.shutdown()
        if args.keep:
            print(f"data kept in {work}", file=sys.stderr)
        else:
            shutil.rmtree(work, ignore_errors=True)

    for f in failures:
        print(f"{args.script}: {f}", file=sys.stderr)
    if failures:
        return 1
    print(f"{os.path.basename(args.script)}: {len(runs)} run(s), "
          f"{sum(len(r.commands) for r in runs)} commands, all as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
