#!/usr/bin/python3
"""Wall-clock time of a flow run of 240 000 cells on 1, 2, 4 and 8 threads, under the OpenMP
wait policies and thread bindings.

How to run (from the repository root, with a release build):

    /usr/bin/python3 bench/schemes/run_threads.py                  # wait policies, machine as is
    /usr/bin/python3 bench/schemes/run_threads.py --load 4         # the same beside 4 busy loops
    /usr/bin/python3 bench/schemes/run_threads.py --part binding   # OMP_PROC_BIND / OMP_PLACES

(about 7, 35 and 8 minutes: beside 4 busy loops an 8-thread run takes 4 to 5 minutes unless
OMP_WAIT_POLICY is passive.)

Options: --zor and --grid-tool name the programs (default build/release/zor and
build/release/tools/zor_make_grid), --work the scratch folder (default
build/schemes-work/threads of the repository), --repeats how often each run is timed (the
median is reported; the repeats go round all the settings), --threads the thread counts
(default 1,2,4,8), --wait-policy passive|active the OMP_WAIT_POLICY of the binding runs
(default unset), --load N starts N busy loops
(`bash -c 'while :; do :; done'`) for the time of the measurement and kills them, by their
process ids, when it ends (also on an error or Ctrl-C).

The case is threads.zrcards of this folder (10 steps of a sloshing closed basin, no output).
The thread count is set with the NUM_THREADS card, and OMP_NUM_THREADS is set to the same
number: the flow runs on one thread unless NUM_THREADS asks for more, and NUM_THREADS is capped
at what the OpenMP run time offers (OMP_NUM_THREADS, else the cores). Reported: the median wall
time of the run (start to end, set-up included) and the CPU time it used (user + system of the
process) over the wall time, i.e. the cores it kept busy; the load average before and after.
"""
import argparse
import json
import os
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent  # the repository: the scratch folder goes under its build tree
WAIT = [("unset", {}), ("passive", {"OMP_WAIT_POLICY": "passive"}),
        ("active", {"OMP_WAIT_POLICY": "active"})]
BIND = [("no binding", {}),
        ("OMP_PROC_BIND=close", {"OMP_PROC_BIND": "close"}),
        ("OMP_PROC_BIND=spread", {"OMP_PROC_BIND": "spread"}),
        ("OMP_PROC_BIND=true", {"OMP_PROC_BIND": "true"}),
        ("close, OMP_PLACES=cores", {"OMP_PROC_BIND": "close", "OMP_PLACES": "cores"}),
        ("close, OMP_PLACES=threads", {"OMP_PROC_BIND": "close", "OMP_PLACES": "threads"})]

loops = []


def stop_loops(*_):
    for p in loops:
        if p.poll() is None:
            p.kill()
            p.wait()
    loops.clear()


def load():
    return " ".join(Path("/proc/loadavg").read_text().split()[:3])


def run_once(zor, d, env):
    """Wall time and CPU time (user + system) of one run of threads.zrcards in d."""
    t0 = time.perf_counter()
    p = subprocess.Popen([str(zor), "threads.zrcards"], cwd=d, env=env,
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True)
    out = p.stdout.read()
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        (d / "console.txt").write_text(out)
        sys.exit(f"{d}: zor ended with status {p.returncode}")
    used = next((l.split()[-1] for l in out.splitlines() if "Number of Threads used" in l), "?")
    return wall, ru.ru_utime + ru.ru_stime, used


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zor", default="build/release/zor")
    ap.add_argument("--grid-tool", default="build/release/tools/zor_make_grid")
    ap.add_argument("--work", default=str(ROOT / "build" / "schemes-work" / "threads"))
    ap.add_argument("--repeats", type=int, default=3)
    ap.add_argument("--threads", default="1,2,4,8")
    ap.add_argument("--load", type=int, default=0)
    ap.add_argument("--part", choices=["wait", "binding"], default="wait")
    ap.add_argument("--wait-policy", choices=["passive", "active"],
                    help="OMP_WAIT_POLICY of the binding runs (default unset)")
    a = ap.parse_args()
    zor = Path(a.zor).resolve()
    work = Path(a.work)
    work.mkdir(parents=True, exist_ok=True)
    if not (work / "threads_grid.h5").exists():
        subprocess.run([str(Path(a.grid_tool).resolve()), "--out", "threads_grid.h5",
                        "--ni", "600", "--nj", "400", "--dx", "10", "--dy", "10", "--depth", "10",
                        "--init-file", "threads_init.h5", "--level", "-0.03",
                        "--level-slope-x", "1e-5", "--force"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL)
    threads = [int(n) for n in a.threads.split(",")]
    settings = WAIT if a.part == "wait" else BIND
    base_env = {k: v for k, v in os.environ.items()
                if k not in ("OMP_WAIT_POLICY", "OMP_PROC_BIND", "OMP_PLACES", "GOMP_SPINCOUNT")}
    if a.part == "binding" and a.wait_policy:
        base_env["OMP_WAIT_POLICY"] = a.wait_policy
    runs = []
    for n in threads:
        d = work / f"n{n}"
        d.mkdir(exist_ok=True)
        for f in ("threads_grid.h5", "threads_init.h5"):
            if not (d / f).exists():
                shutil.copy(work / f, d / f)
        cards = (HERE / "threads.zrcards").read_text().replace("NUM_THREADS 1", f"NUM_THREADS {n}")
        (d / "threads.zrcards").write_text(cards)
        for name, extra in settings:
            env = dict(base_env, OMP_NUM_THREADS=str(n), **extra)
            runs.append({"n": n, "name": name, "dir": d, "env": env, "wall": [], "cpu": []})

    for s in (signal.SIGINT, signal.SIGTERM):
        signal.signal(s, lambda *_: (stop_loops(), sys.exit(1)))
    print(f"load average before: {load()}", flush=True)
    try:
        for _ in range(a.load):
            loops.append(subprocess.Popen(["bash", "-c", "while :; do :; done"]))
        if a.load:
            print(f"started {a.load} busy loops: {[p.pid for p in loops]}", flush=True)
            time.sleep(2)
        for rep in range(a.repeats):
            for r in runs:
                wall, cpu, used = run_once(zor, r["dir"], r["env"])
                r["wall"].append(wall)
                r["cpu"].append(cpu)
                r["used"] = used
            print(f"repeat {rep + 1} done, load average {load()}", flush=True)
    finally:
        stop_loops()
    print(f"load average after: {load()} (busy loops stopped)")
    print()
    print("| threads | " + " | ".join(name for name, _ in settings) + " |")
    print("|---" * (len(settings) + 1) + "|")
    for n in threads:
        cells = []
        for name, _ in settings:
            r = next(r for r in runs if r["n"] == n and r["name"] == name)
            w = statistics.median(r["wall"])
            c = statistics.median(r["cpu"])
            cells.append(f"{w:.2f} s ({c / w:.1f}; {min(r['wall']):.1f}-{max(r['wall']):.1f})")
        print(f"| {n} (used {r['used']}) | " + " | ".join(cells) + " |")
    print("\nwall time, median; in brackets the CPU time over the wall time (cores kept busy) and "
          "the fastest and slowest run")
    (work / f"results_{a.part}_load{a.load}.json").write_text(json.dumps(
        [{k: v for k, v in r.items() if k not in ("dir", "env")} for r in runs], indent=1))


if __name__ == "__main__":
    main()
