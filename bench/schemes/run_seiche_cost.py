#!/usr/bin/python3
"""Outer iterations, accuracy and cost of the three-level scheme on a closed-basin seiche, at
the datum and 1 m above it, and of a closed basin at rest.

How to run (from the repository root, with a release build; numpy and h5py for /usr/bin/python3):

    /usr/bin/python3 bench/schemes/run_seiche_cost.py                 # about 2 minutes
    /usr/bin/python3 bench/schemes/run_seiche_cost.py --zor other/zor --label before

Options: --zor and --grid-tool name the programs (default build/release/zor and
build/release/tools/zor_make_grid), --work the scratch folder (default
build/schemes-work/seiche_cost of the repository), --label a name printed with the tables,
--cells the cell sizes in m of the seiche (default 100,50; empty: the basin at rest alone).

The basin is 10 km x 2 km with water 10 m deep, no friction, a negligible eddy viscosity,
TEMPORAL_SCHEME THREE-LEVEL and dt 15 s for 3 h. The water starts at rest on a plane rising by
1e-5 per m eastward (+-0.05 m about the mean level). The mean level is the datum (bed 10 m
down), or 1 m above it (bed 9 m down: the same water depth, so the same seiche, only the level
differs). The first mode has the period 2 L / sqrt(g h) = 2019.3 s. The level, saved every
step, is projected on cos(pi x / L); a damped oscillation x[n+1] = a x[n] + b x[n-1] fitted
to it by least squares gives the growth factor of one step, from which the period error and
the amplitude left after 3 h follow. A closed basin at rest (the level at the datum and 1 m
above it, 100 m cells, 3 h) measures the cost of a step with nothing to solve.

Every run is on one thread. Reported: the mean outer iterations per step (deterministic), the
wall time and the CPU time (user + system) per step, set-up and output included (rough: the
machine is shared; the CPU time suffers less from other jobs than the wall time).
"""
import argparse
import math
import os
import resource
import subprocess
import sys
import time
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
from run_schemes import parse_console, read_series, write_cards  # noqa: E402

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
G = 9.81
L, W, DEPTH, DT, END = 10000.0, 2000.0, 10.0, 15.0, 10800.0
PERIOD = 2.0 * L / math.sqrt(G * DEPTH)


def make_case(d, tool, dx, datum, tilt, end):
    d.mkdir(parents=True, exist_ok=True)
    ni, nj = int(L / dx), int(W / dx)
    subprocess.run([str(tool), "--out", "seiche_grid.h5", "--ni", str(ni), "--nj", str(nj),
                    "--dx", str(dx), "--dy", str(dx), "--depth", str(DEPTH - datum),
                    "--init-file", "seiche_init.h5", "--level", str(datum - 0.05 * tilt),
                    "--level-slope-x", str(1e-5 * tilt), "--force"], cwd=d, check=True,
                   stdout=subprocess.DEVNULL)
    write_cards(HERE / "seiche.zrcards", d / "seiche.zrcards", {
        "TEMPORAL_SCHEME": "THREE-LEVEL", "HYDRO_TIMESTEP": f"{DT:g} sec",
        "DURATION_RUN": f"{end:g} sec",
        "TIME_LIST_1": f"1 0.0 {end / 3600:.6f} {DT / 3600:.8f}"})
    return ni


def run(zor, d):
    env = dict(os.environ, OMP_NUM_THREADS="1")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.perf_counter()
    p = subprocess.run([str(zor), "seiche.zrcards"], cwd=d, env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    wall = time.perf_counter() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
    (d / "console.txt").write_text(p.stdout)
    if p.returncode != 0:
        sys.exit(f"{d}: zor ended with status {p.returncode}")
    r = parse_console(p.stdout)
    r["wall_per_step"] = wall / max(r["steps"], 1)
    r["cpu_per_step"] = cpu / max(r["steps"], 1)
    return r


def analyse(d, ni, dx, datum):
    t, v = read_series(d / "seiche_wse.h5", "/Simulation/Water_Elevation")
    eta = v.reshape(len(t), -1, ni).mean(axis=1) - datum
    x = (np.arange(ni) + 0.5) * dx
    a1 = 2.0 / ni * eta @ np.cos(np.pi * x / L)
    y = a1[3:]  # the first steps: a two-level start, the second root dying out
    A = np.column_stack([y[1:-1], y[:-2]])
    a, b = np.linalg.lstsq(A, y[2:], rcond=None)[0]
    lam = max(np.roots([1.0, -a, -b]), key=abs)
    period = 2.0 * math.pi / abs(np.angle(lam)) * DT
    return {"period_error": 100.0 * (period / PERIOD - 1.0),
            "amplitude": 100.0 * abs(lam) ** (END / DT), "final_a1": float(a1[-1])}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zor", default="build/release/zor")
    ap.add_argument("--grid-tool", default="build/release/tools/zor_make_grid")
    ap.add_argument("--work", default=str(ROOT / "build" / "schemes-work" / "seiche_cost"))
    ap.add_argument("--label", default="")
    ap.add_argument("--cells", default="100,50")
    a = ap.parse_args()
    zor, tool, work = Path(a.zor).resolve(), Path(a.grid_tool).resolve(), Path(a.work)
    print(f"{a.label} load average {open('/proc/loadavg').read().split()[:3]}", flush=True)
    print("| case | outer iterations per step | largest | period error | amplitude after 3 h |"
          " ms per step (wall) | ms per step (CPU) |")
    print("|---|---|---|---|---|---|---|")
    for dx in (float(c) for c in a.cells.split(",") if c):
        for datum in (0.0, 1.0):
            d = work / f"seiche_{dx:g}m_datum{datum:g}"
            ni = make_case(d, tool, dx, datum, 1.0, END)
            r = run(zor, d)
            r.update(analyse(d, ni, dx, datum))
            print(f"| seiche, {dx:g} m cells, level {datum:g} m | {r['flow_iter']:.2f} | "
                  f"{r['flow_iter_max']} | {r['period_error']:+.4f} % | "
                  f"{r['amplitude']:.3f} % | {1e3 * r['wall_per_step']:.1f} | "
                  f"{1e3 * r['cpu_per_step']:.1f} |", flush=True)
    for datum in (0.0, 1.0):
        d = work / f"rest_datum{datum:g}"
        make_case(d, tool, 100.0, datum, 0.0, END)
        r = run(zor, d)
        print(f"| at rest, 100 m cells, level {datum:g} m | {r['flow_iter']:.2f} | "
              f"{r['flow_iter_max']} | | | {1e3 * r['wall_per_step']:.1f} | "
              f"{1e3 * r['cpu_per_step']:.1f} |", flush=True)
    print(f"load average at the end {open('/proc/loadavg').read().split()[:3]}")


if __name__ == "__main__":
    main()
