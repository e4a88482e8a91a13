#!/usr/bin/env python3
"""Plays the balance report's runs on a Dask distributed cluster: `tarnwick balance --cluster
ADDRESS` runs it, and builds runs.csv from what it writes exactly as from runs played at home.

    balance_cluster.py ADDRESS RUNS_JSON ENDED_JSONL

RUNS_JSON: {"game": the program a worker runs (the installed game, "tarnwick"), "profile": a
folder each run starts from a copy of ("" for a fresh profile), "runs": [{"index": i, "args":
[...]}]}, the arguments after `--profile DIR`. Each run is one task: the worker makes a fresh
profile folder, runs the game and hands back its exit code and what it printed. ENDED_JSONL gets
a line per run as it ends: {"index", "exit", "out", "err" (the last error line), "worker"}.

A worker that is lost mid-run (killed, its machine gone) has its runs played again by the
others: the scheduler hands them on, and this says so. A run whose workers are lost too often
(the scheduler's allowed-failures) is written as failed, as is a run the game itself fails.

Exit codes: 0 every run has its line, 1 the cluster went away part way, 2 the cluster cannot be
reached (or python3-distributed is missing).
"""
import json
import os
import sys
import time

def connect_seconds():
    """How long to try reaching the scheduler: TARNWICK_CLUSTER_TIMEOUT seconds, else 20."""
    try:
        return max(1.0, float(os.environ.get("TARNWICK_CLUSTER_TIMEOUT", "20")))
    except ValueError:
        return 20.0



# A scheduler with no workers would hold the runs for ever: this long without one is an error.
NO_WORKER_SECONDS = 60


def say(text):
    print(f"balance: {text}", file=sys.stderr, flush=True)


def read_profile(folder):
    """The profile's files, relative path to bytes, to send with every run (it is small)."""
    files = {}
    if not folder:
        return files
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    files[os.path.relpath(path, folder)] = f.read()
    return files


def play(game, args, profile):
    """One run on a worker: a fresh profile folder, the game, its output. Runs on the worker."""
    import subprocess
    import tempfile
    from distributed import get_worker

    try:
        worker = get_worker().address
    except ValueError:
        worker = ""
    with tempfile.TemporaryDirectory(prefix="tarnwick-run-") as folder:
        home = os.path.join(folder, "profile")
        os.makedirs(home)
        for relative, data in profile.items():
            target = os.path.normpath(os.path.join(home, relative))
            if not target.startswith(home + os.sep):
                continue
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(data)
        try:
            done = subprocess.run([game, "--profile", home] + list(args), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
        except OSError as e:
            return {"exit": 127, "out": "", "err": f"cannot run {game} on the worker: {e.strerror}", "worker": worker}
    errors = done.stderr.decode("utf-8", "replace").strip().splitlines()
    code = done.returncode if done.returncode >= 0 else 128 - done.returncode
    return {"exit": code, "out": done.stdout.decode("utf-8", "replace"), "err": errors[-1] if errors else "",
            "worker": worker}


def main(argv):
    if len(argv) != 4:
        print("usage: balance_cluster.py ADDRESS RUNS_JSON ENDED_JSONL", file=sys.stderr)
        return 2
    address, asked_path, ended_path = argv[1:]
    try:
        from distributed import Client, wait
    except ImportError:
        say("the cluster needs Dask distributed (apt-get install python3-distributed, or scripts/install-deps.sh)")
        return 2
    try:
        with open(asked_path, encoding="utf-8") as f:
            asked = json.load(f)
        runs, game = asked["runs"], asked["game"]
        profile = read_profile(asked.get("profile", ""))
    except (OSError, ValueError, KeyError, TypeError) as e:
        say(f"cannot read the runs for the cluster {asked_path}: {e}")
        return 2
    try:
        client = Client(address, timeout=f"{connect_seconds()}s")
    except (OSError, TimeoutError, ValueError, TypeError) as e:
        say(f"cannot reach the cluster at {address}: {e}")
        return 2
    with client, open(ended_path, "a", encoding="utf-8") as ended:
        try:
            client.wait_for_workers(1, timeout=NO_WORKER_SECONDS)
        except (TimeoutError, OSError) as e:
            say(f"the cluster at {address} has no workers ({e})")
            return 2
        workers = set(client.scheduler_info()["workers"])
        say(f"the cluster at {address}: {len(workers)} workers")
        # The profile goes to the workers once, not with every run.
        sent = client.scatter([profile], broadcast=True)[0] if profile else {}
        futures = {}
        for run in runs:
            f = client.submit(play, game, run["args"], sent, key=f"tarnwick-run-{os.getpid()}-{run['index']}",
                              pure=False)
            futures[f] = run["index"]
        pending = set(futures)
        seen_workers = set(workers)
        lost_since = None
        used = set()
        while pending:
            try:
                done, pending = wait(pending, timeout=2, return_when="FIRST_COMPLETED")
            except TimeoutError:
                # Nothing ended within the look: see how the workers are doing and wait again.
                done = set()
            for future in done:
                try:
                    result = future.result()
                except Exception as e:  # the run's workers were lost too often, or the task broke
                    result = {"exit": -1, "out": "", "err": f"lost on the cluster: {type(e).__name__}: {e}",
                              "worker": ""}
                used.add(result.get("worker", ""))
                ended.write(json.dumps({"index": futures[future], **result}) + "\n")
                ended.flush()
            try:
                now = set(client.scheduler_info()["workers"])
            except OSError:
                now = seen_workers
            for gone in sorted(seen_workers - now):
                say(f"worker {gone} left the cluster; its runs are played again by the others")
            for came in sorted(now - seen_workers):
                say(f"worker {came} joined the cluster")
            seen_workers = now
            if now:
                lost_since = None
            else:
                lost_since = lost_since or time.monotonic()
                if time.monotonic() - lost_since > NO_WORKER_SECONDS:
                    say(f"the cluster at {address} has had no workers for {NO_WORKER_SECONDS} s")
                    return 1
        used.discard("")
        say(f"{len(runs)} runs played on {len(used)} workers")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (OSError, TimeoutError) as e:
        # The scheduler went away part way: the runs that ended are written, the rest are missing.
        say(f"the cluster went away: {type(e).__name__}: {e}")
        sys.exit(1)
