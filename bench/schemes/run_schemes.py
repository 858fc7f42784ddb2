#!/usr/bin/python3
"""Cost, damping and smearing of the flow model's time schemes and advection schemes.

How to run (from the repository root, with a release build; numpy and h5py for /usr/bin/python3):

    /usr/bin/python3 bench/schemes/run_schemes.py                   # everything, about 7 min
    /usr/bin/python3 bench/schemes/run_schemes.py --cases seiche --repeats 1   # one case, once

Options: --zor and --grid-tool name the programs (default build/release/zor and
build/release/tools/zor_make_grid), --work the scratch folder (default build/schemes-work of
the repository, wherever it is run from; every run gets a folder of its own there, inputs,
console and results kept), --cases a comma-separated subset of seiche,front,bore, --repeats how
often each run is timed (the median is reported).

Three cases, each made with zor_make_grid and a card file of this folder:

  seiche.zrcards  a standing long wave in a closed basin 10 km long, sqrt(g h) = 10 m/s, so
                  the first mode has the period 2 L / sqrt(g h) = 2000 s. The level is saved
                  every step; its projection on cos(pi x / L) is fitted with a damped
                  oscillation (x[n+1] = a x[n] + b x[n-1], least squares), whose root is the
                  growth factor of one step. Printed: the amplitude left after one period and
                  after five, the period over 2000 s, and the same figures of the time scheme
                  applied to a frictionless linear oscillation (worked out from the scheme's
                  weights, independently of the model).
  front.zrcards   a salinity step (0 | 30 ppt) carried 1800 m by a uniform 0.5 m/s current
                  without friction or diffusion. Printed: the 10 %-90 % width of the front
                  after 1 h, the position of its 50 % point against 300 + 0.5 t m, and the
                  values outside 0-30 ppt. The width of the first-order upwind scheme with the
                  two-level time scheme follows from its numerical diffusivity
                  U dx / 2 (1 + U dt / dx): 3.6248 sqrt(D t).
  bore.zrcards    a dam break (water 2 m | 1 m deep, no friction). Printed after 20 s: the
                  mean level behind the bore (Riemann solution 0.4538 m), the bore's position
                  (283.7 m), its 10 %-90 % width, the highest level east of the dam above
                  0.4538 m and the lowest level below the still water ahead of it.

Every run is on one thread (the flow runs on one unless NUM_THREADS asks for more; the script
also sets OMP_NUM_THREADS=1). Reported per run: the median wall-clock time of the repeats (the
program from start to end, set-up and output included), the mean number of outer iterations of
the flow per step and, for the front, of the salinity per step. The load average is printed at
the start and at the end.
"""
import argparse
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

import h5py
import numpy as np

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent  # the repository: the scratch folder goes under its build tree
G = 9.81
ADVECTION = ["NONE", "HYBRID", "POWERLAW", "EXPONENTIAL", "HLPA", "GAMMA", "CUBISTA",
             "ALVSMART", "HOAB"]
TIME_SCHEMES = [("two-level", {}),
                ("THREE-LEVEL, w 0.5", {"IMPLICIT_WEIGHTING_FACTOR": "0.5"}),
                ("THREE-LEVEL, w 1", {"TEMPORAL_SCHEME": "THREE-LEVEL"})]

# Seiche: 100 x 3 cells of 100 m, depth 100 / 9.81 m (sqrt(g h) = 10 m/s).
SEICHE_NI, SEICHE_DX = 100, 100.0
SEICHE_DEPTH = 100.0 / G
SEICHE_L = SEICHE_NI * SEICHE_DX
SEICHE_T = 2.0 * SEICHE_L / math.sqrt(G * SEICHE_DEPTH)  # 2000 s
SEICHE_PERIODS = 5
# Front: 300 x 3 cells of 10 m, 4 m deep, U = 0.5 m/s, step at x = 300 m, 1 h.
FRONT_NI, FRONT_DX, FRONT_U, FRONT_X0, FRONT_T = 300, 10.0, 0.5, 300.0, 3600.0
# Bore: 400 x 3 cells of 1 m, bed 1 m down, level 1 m | 0 m at x = 200 m, 20 s.
BORE_NI, BORE_DX, BORE_X0, BORE_T = 400, 1.0, 200.0, 20.0


def stoker(hl, hr):
    """Depth, velocity and bore speed of the wet dam break (bisection on the bore relation)."""
    def f(hm):
        um = 2.0 * (math.sqrt(G * hl) - math.sqrt(G * hm))
        return um - (hm - hr) * math.sqrt(G * (hm + hr) / (2.0 * hm * hr))
    lo, hi = hr, hl
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        if f(mid) > 0.0:
            lo = mid
        else:
            hi = mid
    hm = 0.5 * (lo + hi)
    um = 2.0 * (math.sqrt(G * hl) - math.sqrt(G * hm))
    return hm, um, um * hm / (hm - hr)


def oscillator_root(w, wdt):
    """Growth factor of one step of the time scheme with weight w (0: two levels) for
    dz/dt = i omega z: the root near 1 of (1 + w/2 - i omega dt) L^2 - (1 + w) L + w/2 = 0."""
    a, b, c = 1.0 + 0.5 * w - 1j * wdt, -(1.0 + w), 0.5 * w
    if w == 0.0:
        return 1.0 / a
    disc = np.sqrt(b * b - 4 * a * c)
    roots = [(-b + disc) / (2 * a), (-b - disc) / (2 * a)]
    return max(roots, key=abs)


def write_cards(src, dst, overrides):
    """The card file src with each card of overrides replaced (or added before END_PARAMETERS)."""
    lines = src.read_text().splitlines()
    out = [l for l in lines if l.split()[:1] not in ([k] for k in overrides)]
    end = next(i for i, l in enumerate(out) if l.strip() == "END_PARAMETERS")
    out[end:end] = [f"{k} {v}" for k, v in overrides.items()]
    dst.write_text("\n".join(out) + "\n")


def copy_dataset_group(f, name, values, units):
    """Adds Datasets/<name> to an initial-condition file, shaped like its Water_Elevation."""
    d = f["Datasets"]
    if name in d:
        del d[name]
    d.copy("Water_Elevation", name)
    g = d[name]
    g["Values"][0, :] = values
    g["Mins"][0] = values.min()
    g["Maxs"][0] = values.max()
    g.attrs["DatasetUnits"] = np.array([units.encode()], dtype=f"S{len(units) + 1}")


def prepare(case, base, tool, nj):
    """Makes the case's input files in base (grid, initial condition, boundary strings), with nj
    cells across."""
    base.mkdir(parents=True, exist_ok=True)
    def grid(*args):
        subprocess.run([str(tool), *map(str, args), "--force"], cwd=base, check=True,
                       stdout=subprocess.DEVNULL)
    if case == "seiche":
        grid("--out", "seiche_grid.h5", "--ni", SEICHE_NI, "--nj", nj, "--dx", SEICHE_DX,
             "--dy", SEICHE_DX, "--depth", f"{SEICHE_DEPTH:.5f}", "--init-file",
             "seiche_init.h5", "--level", -0.05, "--level-slope-x", 1e-5)
        return ["seiche_grid.h5", "seiche_init.h5"]
    if case == "bore":
        grid("--out", "bore_grid.h5", "--ni", BORE_NI, "--nj", nj, "--dx", BORE_DX,
             "--dy", BORE_DX, "--depth", 1, "--init-file", "bore_init.h5", "--level-step",
             BORE_X0, 1.0, 0.0)
        return ["bore_grid.h5", "bore_init.h5"]
    # front
    grid("--out", "front_grid.h5", "--ni", FRONT_NI, "--nj", nj, "--dx", FRONT_DX,
         "--dy", FRONT_DX, "--depth", 4, "--init-file", "front_init.h5", "--level", 0)
    n = FRONT_NI * nj
    x = np.tile((np.arange(FRONT_NI) + 0.5) * FRONT_DX, nj)
    with h5py.File(base / "front_init.h5", "a") as f:
        copy_dataset_group(f, "u", np.full(n, FRONT_U, "f4"), "m/s")
        copy_dataset_group(f, "v", np.zeros(n, "f4"), "m/s")
        copy_dataset_group(f, "Salinity", np.where(x < FRONT_X0, 0.0, 30.0).astype("f4"), "ppt")
    with h5py.File(base / "front_bid.h5", "w") as f:
        f.create_dataset("File Type", data=np.array([b"Plov"], dtype="S5"))
        f.create_dataset("File Version", data=np.array([2.0], dtype="f4"))
        b = f.create_group("Boundaries")
        b.attrs["Grouptype"] = np.array([b"Generic"], dtype="S8")
        for name, col, sal in (("River", 1, 0.0), ("Sea", FRONT_NI, 30.0)):
            g = b.create_group(name)
            g.attrs["Grouptype"] = np.array([b"Generic"], dtype="S8")
            g.create_dataset("Cells", data=np.array(
                [col + j * FRONT_NI for j in range(nj)], dtype="i4"))
            g.create_dataset("Sal_Times", data=np.array([0.0, 1000.0], dtype="f4"))
            g.create_dataset("Salinity", data=np.array([sal, sal], dtype="f4"))
    return ["front_grid.h5", "front_init.h5", "front_bid.h5"]


def parse_console(text):
    """Outer iterations per step of the flow and of the salinity, and the step reductions."""
    flow, sal = [], []
    last = None
    mode = None
    for line in text.splitlines():
        s = line.split()
        if line.startswith(" Flow: iter"):
            mode, last = "flow", None
        elif line.startswith(" Salinity: itersal"):
            mode, last = "sal", None
        elif mode and s and s[0].isdigit():
            last = int(s[0])
        elif mode == "flow" and "WSE(" in line:
            flow.append(last)
            mode = None
        elif mode == "sal" and "salavg=" in line:
            sal.append(last)
            mode = None
    return {"flow_iter": float(np.mean(flow)) if flow else None,
            "flow_iter_max": max(flow) if flow else None,
            "sal_iter": float(np.mean(sal)) if sal else None,
            "steps": len(flow), "reduced": text.count("Time Step Reduced")}


def read_series(path, group):
    with h5py.File(path, "r") as f:
        g = f[group]
        return g["Times"][:] * 3600.0, g["Values"][:]


def analyse_seiche(d, dt):
    t, v = read_series(d / "seiche_wse.h5", "/Simulation/Water_Elevation")
    eta = v.reshape(len(t), -1, SEICHE_NI).mean(axis=1)
    x = (np.arange(SEICHE_NI) + 0.5) * SEICHE_DX
    a1 = 2.0 / SEICHE_NI * eta @ np.cos(np.pi * x / SEICHE_L)
    # Every step is saved; leave out the first 3 steps (the three-level scheme starts with a
    # two-level step and its second root dies out within them).
    y = a1[3:]
    A = np.column_stack([y[1:-1], y[:-2]])
    a, b = np.linalg.lstsq(A, y[2:], rcond=None)[0]
    lam = max(np.roots([1.0, -a, -b]), key=abs)
    n = SEICHE_T / dt
    per_period = abs(lam) ** n
    period_ratio = (2.0 * math.pi / abs(np.angle(lam))) * dt / SEICHE_T
    return {"a1_start": float(a1[0]), "per_period": float(per_period),
            "after5": float(per_period ** 5), "period_ratio": float(period_ratio),
            "steps_saved": int(len(t))}


def theory_seiche(w, dt):
    lam = oscillator_root(w, 2.0 * math.pi * dt / SEICHE_T)
    n = SEICHE_T / dt
    pp = abs(lam) ** n
    return {"per_period": pp, "after5": pp ** 5,
            "period_ratio": 2.0 * math.pi / abs(np.angle(lam)) / n}


def interp(x, p, i, level):
    return x[i] + (level - p[i]) / (p[i + 1] - p[i]) * (x[i + 1] - x[i])


def first_above(x, p, level):
    """Where p first rises above level, scanning from the west (linear between cells)."""
    return interp(x, p, int(np.argmax(p > level)) - 1, level)


def last_below(x, p, level):
    """Where p last lies below level, scanning from the east."""
    return interp(x, p, int(np.nonzero(p < level)[0][-1]), level)


def last_above(x, p, level):
    """Where p last reaches level, scanning from the east."""
    return interp(x, p, int(np.nonzero(p >= level)[0][-1]), level)


def analyse_front(d, dt):
    t, v = read_series(d / "front_salt.h5", "/Simulation/Salinity")
    s = v[-1].reshape(-1, FRONT_NI)
    prof = s.mean(axis=0) / 30.0
    x = (np.arange(FRONT_NI) + 0.5) * FRONT_DX
    x10 = first_above(x, prof, 0.1)
    x90 = last_below(x, prof, 0.9)
    x50 = first_above(x, prof, 0.5)
    tend = t[-1]
    cr = FRONT_U * dt / FRONT_DX
    dnum = FRONT_U * FRONT_DX / 2.0 * (1.0 + cr)
    return {"time": float(tend), "width": float(x90 - x10), "x50": float(x50),
            "x50_exact": FRONT_X0 + FRONT_U * tend, "over": float(max(0.0, s.max() - 30.0)),
            "under": float(max(0.0, -s.min())), "courant": cr,
            "upwind_width": 3.6248 * math.sqrt(dnum * tend)}


def analyse_bore(d, dt):
    hm, um, sp = stoker(2.0, 1.0)
    t, v = read_series(d / "bore_wse.h5", "/Simulation/Water_Elevation")
    eta = v[-1].reshape(-1, BORE_NI).mean(axis=0)
    x = (np.arange(BORE_NI) + 0.5) * BORE_DX
    tend = t[-1]
    jump = hm - 1.0  # level behind the bore (the bed is 1 m down)
    xb = last_above(x, eta / jump, 0.5)
    x10 = last_above(x, eta / jump, 0.1)
    x90 = last_above(x, eta / jump, 0.9)
    tail = BORE_X0 + (um - math.sqrt(G * hm)) * tend
    front = BORE_X0 + sp * tend
    plateau = (x > tail + 15) & (x < front - 15)
    east = x > BORE_X0
    return {"time": float(tend), "plateau": float(eta[plateau].mean()), "exact_level": jump,
            "x_bore": float(xb), "x_exact": front, "width": float(x10 - x90),
            "over": float(max(0.0, eta[east].max() - jump)),
            "under": float(max(0.0, -eta[east].min()))}


def variants(case):
    """(name, card overrides, time step) of each accuracy run of a case."""
    out = []
    if case == "seiche":
        for steps in (10, 20, 40, 80):
            dt = SEICHE_T / steps
            for name, cards in TIME_SCHEMES:
                out.append((f"{name}, {steps}/period", dict(cards), dt))
        for adv in ADVECTION:
            out.append((f"two-level, 20/period, {adv}", {"ADVECTION_SCHEME": adv},
                        SEICHE_T / 20))
    elif case == "front":
        for dt in (10.0, 40.0):
            for adv in ADVECTION:
                out.append((f"{adv}, dt {dt:g}", {"ADVECTION_SCHEME": adv}, dt))
            for adv in ("EXPONENTIAL", "HLPA", "CUBISTA"):
                out.append((f"{adv}, dt {dt:g}, THREE-LEVEL", {
                    "ADVECTION_SCHEME": adv, "TEMPORAL_SCHEME": "THREE-LEVEL"}, dt))
    else:
        for dt in (0.1, 0.4):
            for adv in ADVECTION:
                out.append((f"{adv}, dt {dt:g}", {"ADVECTION_SCHEME": adv}, dt))
            out.append((f"EXPONENTIAL, dt {dt:g}, THREE-LEVEL", {
                "TEMPORAL_SCHEME": "THREE-LEVEL"}, dt))
    for _, cards, dt in out:
        cards["HYDRO_TIMESTEP"] = f"{dt:g} sec"
        if case == "seiche":
            end = SEICHE_PERIODS * SEICHE_T
            cards["DURATION_RUN"] = f"{end:g} sec"
            cards["TIME_LIST_1"] = f"1 0.0 {end / 3600:.6f} {dt / 3600:.8f}"
    return out


# Cost runs: the same cases with about 10^4 cells (more cells across, the same flow), shorter,
# results saved at the end only: (cells across, duration s, time step s).
COST = {"seiche": (100, 2 * SEICHE_T, SEICHE_T / 20), "front": (30, 300.0, 10.0),
        "bore": (25, 5.0, 0.1)}


def cost_variants(case):
    nj, end, dt = COST[case]
    if case == "seiche":
        out = [(name, dict(cards)) for name, cards in TIME_SCHEMES]
    else:
        out = [(adv, {"ADVECTION_SCHEME": adv}) for adv in ADVECTION]
        out.append(("EXPONENTIAL, THREE-LEVEL", {"TEMPORAL_SCHEME": "THREE-LEVEL"}))
        out.append(("HLPA, THREE-LEVEL", {"ADVECTION_SCHEME": "HLPA",
                                          "TEMPORAL_SCHEME": "THREE-LEVEL"}))
    for _, cards in out:
        cards["HYDRO_TIMESTEP"] = f"{dt:g} sec"
        cards["DURATION_RUN"] = f"{end:g} sec"
        cards["TIME_LIST_1"] = f"1 0.0 {end / 3600:.7f} {end / 3600:.7f}"
    return out


def slug(name):
    return "".join(c if c.isalnum() else "_" for c in name).strip("_")


def load():
    return Path("/proc/loadavg").read_text().split()[:3]


def run_zor(zor, r, env):
    t0 = time.perf_counter()
    p = subprocess.run([str(zor), f"{r['case']}.zrcards"], cwd=r["dir"], env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True)
    r["times"].append(time.perf_counter() - t0)
    (r["dir"] / "console.txt").write_text(p.stdout)
    if p.returncode != 0:
        sys.exit(f"{r['dir']}: zor ended with status {p.returncode}")
    if len(r["times"]) == 1:
        r.update(parse_console(p.stdout))


def setup_runs(work, case, kind, nj, tool, named_cards):
    base = work / case / f"inputs_{kind}"
    inputs = prepare(case, base, tool, nj)
    runs = []
    for name, cards, dt in named_cards:
        d = work / case / kind / slug(name)
        if d.exists():
            shutil.rmtree(d)
        d.mkdir(parents=True)
        for f in inputs:
            shutil.copy(base / f, d / f)
        write_cards(HERE / f"{case}.zrcards", d / f"{case}.zrcards", cards)
        runs.append({"case": case, "kind": kind, "name": name, "dt": dt, "nj": nj, "dir": d,
                     "times": []})
    return runs


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zor", default="build/release/zor")
    ap.add_argument("--grid-tool", default="build/release/tools/zor_make_grid")
    ap.add_argument("--work", default=str(ROOT / "build" / "schemes-work"))
    ap.add_argument("--cases", default="seiche,front,bore")
    ap.add_argument("--repeats", type=int, default=3)
    a = ap.parse_args()
    zor = Path(a.zor).resolve()
    tool = Path(a.grid_tool).resolve()
    work = Path(a.work)
    env = dict(os.environ, OMP_NUM_THREADS="1")
    cases = a.cases.split(",")
    print(f"load average at the start: {' '.join(load())}; {os.cpu_count()} cores", flush=True)

    acc, cost = [], []
    for case in cases:
        acc += setup_runs(work, case, "accuracy", 3, tool, variants(case))
        nj, end, dt = COST[case]
        cost += setup_runs(work, case, "cost", nj, tool,
                           [(n, c, dt) for n, c in cost_variants(case)])
    for r in acc:
        run_zor(zor, r, env)
        an = {"seiche": analyse_seiche, "front": analyse_front, "bore": analyse_bore}[r["case"]]
        r.update(an(r["dir"], r["dt"]))
    print(f"accuracy runs done, load average {' '.join(load())}", flush=True)
    # The repeats go round all cost runs, so that a change of the machine's load spreads over
    # them.
    for rep in range(a.repeats):
        for r in cost:
            run_zor(zor, r, env)
        print(f"cost repeat {rep + 1} done, load average {' '.join(load())}", flush=True)
    for r in acc + cost:
        r["wall"] = statistics.median(r["times"])
        r["dir"] = str(r["dir"])

    def show(r, cols):
        return "| " + " | ".join([r["name"]] + [f.format(r.get(k)) for k, f in cols]) + " |"

    for case in cases:
        rs = [r for r in acc if r["case"] == case]
        print()
        if case == "seiche":
            print("| run | left after 1 period | after 5 | period / 2000 s | scheme alone: "
                  "after 1 period | period | outer iterations per step |")
            print("|---|---|---|---|---|---|---|")
            for r in rs:
                w = 0.5 if "w 0.5" in r["name"] else 1.0 if "w 1" in r["name"] else 0.0
                th = theory_seiche(w, r["dt"])
                print(show(r, [("per_period", "{:.3f}"), ("after5", "{:.4f}"),
                               ("period_ratio", "{:.4f}")]) +
                      f" {th['per_period']:.3f} | {th['period_ratio']:.4f} | "
                      f"{r['flow_iter']:.1f} |"
                      + (f" ({r['reduced']} step reductions)" if r["reduced"] else ""))
        elif case == "front":
            print("| run | width 10-90 % (m) | upwind estimate | x50 (m) | exact | over (ppt) | "
                  "under (ppt) | salinity iterations | flow iterations |")
            print("|---|---|---|---|---|---|---|---|---|")
            for r in rs:
                print(show(r, [("width", "{:.0f}"), ("upwind_width", "{:.0f}"),
                               ("x50", "{:.0f}"), ("x50_exact", "{:.0f}"), ("over", "{:.3f}"),
                               ("under", "{:.3f}"), ("sal_iter", "{:.1f}"),
                               ("flow_iter", "{:.1f}")]))
        else:
            print("| run | level behind the bore (m) | exact | bore at (m) | exact | width 10-90 % "
                  "(m) | overshoot (m) | undershoot (m) | flow iterations |")
            print("|---|---|---|---|---|---|---|---|---|")
            for r in rs:
                print(show(r, [("plateau", "{:.4f}"), ("exact_level", "{:.4f}"),
                               ("x_bore", "{:.1f}"), ("x_exact", "{:.1f}"), ("width", "{:.1f}"),
                               ("over", "{:.4f}"), ("under", "{:.4f}"), ("flow_iter", "{:.1f}")]))
        rs = [r for r in cost if r["case"] == case]
        nj, end, dt = COST[case]
        ref = rs[0]["wall"] if case == "seiche" else next(
            r["wall"] for r in rs if r["name"] == "EXPONENTIAL")
        print(f"\ncost, {case} with {nj} cells across, {end:g} s in steps of {dt:g} s, "
              f"median of {a.repeats}:")
        print("| run | steps | flow iterations per step | salinity iterations per step | "
              "wall s | relative |")
        print("|---|---|---|---|---|---|")
        for r in rs:
            sal = "" if r["sal_iter"] is None else f"{r['sal_iter']:.1f}"
            print(f"| {r['name']} | {r['steps']} | {r['flow_iter']:.1f} | {sal} | "
                  f"{r['wall']:.2f} | {r['wall'] / ref:.2f} |")
    print(f"\nload average at the end: {' '.join(load())}")
    (work / "results.json").write_text(json.dumps(acc + cost, indent=1, default=float))
    print(f"results in {work / 'results.json'}")


if __name__ == "__main__":
    main()
