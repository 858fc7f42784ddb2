#!/usr/bin/python3
"""Draws a map and a time series from a ZOR solution dataset.

    docs/plot_results.py GRID RESULTS DATASET [--time HOURS] [--cell N]
                         [--component speed|x|y] [--map MAP.png] [--series SERIES.png]

GRID is the run's Cartesian grid file (.h5, the GRID_FILE card) or its mesh (.2dm); RESULTS the
solution file holding DATASET, the group with "Times" and "Values" (for example
/Simulation/Water_Elevation). The map shows the output time nearest HOURS (default: the last);
the series is that of cell (or, on a mesh, node) N. Dry and inactive cells hold the null value
-999 and are left blank. Coordinates are the grid's own (metres from its corner along its
axes); the grid's origin and angle are cards of the run, not part of the grid file.

Runs with Debian's Python and its numpy, h5py and matplotlib packages (scripts/install-deps).
The functions are those shown in docs/results.md.
"""
import argparse
import sys

import h5py
import numpy as np

NULL_VALUE = -999.0


def text_attribute(group, name):
    """A text attribute of a group ("" when it has none), as str."""
    value = group.attrs.get(name, b"")
    if isinstance(value, np.ndarray):
        value = value.flat[0] if value.size else b""
    if isinstance(value, bytes):
        value = value.decode("ascii", "replace")
    return str(value).strip().rstrip("\x00")


def dataset_units(results, dataset):
    """The units the dataset group stores its values in (its "DatasetUnits" attribute: m, m/s,
    mbar, ...); "" when it names none."""
    with h5py.File(results, "r") as f:
        return text_attribute(f[dataset], "DatasetUnits")


def axis_label(name, units):
    """The colour bar's and the series axis's label: the dataset's name and the units its
    values are stored in ("Water_Elevation (m)"); the name alone when it has none."""
    return name if units.lower() in ("", "none") else f"{name} ({units})"


def read_dataset(results, dataset, component="speed"):
    """Times (hours, shape (nt,)) and values (shape (nt, n)) of a dataset group; a vector
    dataset's values become its speed or one component. Null values become NaN."""
    with h5py.File(results, "r") as f:
        times = f[dataset + "/Times"][:]
        values = f[dataset + "/Values"][:].astype(float)
    if values.ndim == 3:  # vectors: (nt, n, 2) pairs in the grid's frame
        null = values[:, :, 0] == NULL_VALUE
        if component == "x":
            values = values[:, :, 0]
        elif component == "y":
            values = values[:, :, 1]
        else:
            values = np.hypot(values[:, :, 0], values[:, :, 1])
        values[null] = np.nan
    else:
        values[values == NULL_VALUE] = np.nan
    return times, values


def read_cartesian_grid(grid_file):
    """Cell edges along i and j (metres, from the grid's corner) and the cell types as an
    (nj, ni) array (0: inactive). CoordsI holds the east edge of each column, CoordsJ the north
    edge of each row."""
    with h5py.File(grid_file, "r") as f:
        xedge = np.concatenate(([0.0], f["Grid/CoordsI"][:]))
        yedge = np.concatenate(([0.0], f["Grid/CoordsJ"][:]))
        types = f["Grid/PROPERTIES/CellTypes"][:]
    return xedge, yedge, types.reshape(len(yedge) - 1, len(xedge) - 1)


def cartesian_array(row, xedge, yedge):
    """One output row (one value per cell of the grid file, inactive cells included, columns
    fastest from the south-west corner) as a 2-D array: a[j-1, i-1] is cell i + (j-1) ni."""
    return row.reshape(len(yedge) - 1, len(xedge) - 1)


def read_mesh(mesh_file):
    """Node coordinates (x, y) and triangles (0-based node indices; quadrilaterals split in two)
    of a .2dm mesh. A mesh's datasets hold one value per node, in node-id order."""
    nodes, triangles = {}, []
    with open(mesh_file) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "ND":
                nodes[int(w[1])] = (float(w[2]), float(w[3]))
            elif w[0] == "E3T":
                triangles.append([int(n) for n in w[2:5]])
            elif w[0] == "E4Q":
                a, b, c, d = (int(n) for n in w[2:6])
                triangles += [[a, b, c], [a, c, d]]
    ids = sorted(nodes)
    x = np.array([nodes[i][0] for i in ids])
    y = np.array([nodes[i][1] for i in ids])
    return x, y, np.array(triangles) - 1


def nearest_row(times, hours):
    return len(times) - 1 if hours is None else int(np.argmin(np.abs(times - hours)))


def main(argv=None):
    ap = argparse.ArgumentParser(description="Map and time series of a ZOR solution dataset.")
    ap.add_argument("grid", help="Cartesian grid file (.h5) or mesh (.2dm)")
    ap.add_argument("results", help="solution file (.h5)")
    ap.add_argument("dataset", help="dataset group, e.g. /Simulation/Water_Elevation")
    ap.add_argument("--time", type=float, help="hours of the map (default: the last output)")
    ap.add_argument("--cell", type=int, default=1, help="cell (mesh: node) of the series")
    ap.add_argument("--component", choices=("speed", "x", "y"), default="speed",
                    help="what a vector dataset shows")
    ap.add_argument("--map", default="map.png", help="PNG of the map")
    ap.add_argument("--series", default="series.png", help="PNG of the series")
    args = ap.parse_args(argv)

    import matplotlib
    matplotlib.use("Agg")  # files only, no window
    import matplotlib.pyplot as plt

    times, values = read_dataset(args.results, args.dataset, args.component)
    row = nearest_row(times, args.time)
    if not 1 <= args.cell <= values.shape[1]:
        sys.exit(f"plot_results: cell {args.cell} outside 1..{values.shape[1]}")
    name = args.dataset.rstrip("/").split("/")[-1]
    label = axis_label(name, dataset_units(args.results, args.dataset))

    fig, ax = plt.subplots(figsize=(8, 5))
    if args.grid.endswith(".2dm"):
        x, y, tri = read_mesh(args.grid)
        if len(x) != values.shape[1]:
            sys.exit(f"plot_results: {args.grid} has {len(x)} nodes, the dataset "
                     f"{values.shape[1]} values")
        shown = ax.tripcolor(x, y, tri, np.ma.masked_invalid(values[row]), shading="gouraud")
    else:
        xedge, yedge, _ = read_cartesian_grid(args.grid)
        if (len(xedge) - 1) * (len(yedge) - 1) != values.shape[1]:
            sys.exit(f"plot_results: {args.grid} has {(len(xedge) - 1) * (len(yedge) - 1)} "
                     f"cells, the dataset {values.shape[1]} values")
        a = cartesian_array(values[row], xedge, yedge)
        shown = ax.pcolormesh(xedge, yedge, np.ma.masked_invalid(a))
    ax.set_aspect("equal")
    ax.set_xlabel("x (m)")
    ax.set_ylabel("y (m)")
    ax.set_title(f"{name} at {times[row]:.3f} h")
    fig.colorbar(shown, ax=ax, label=label)
    fig.savefig(args.map, dpi=100)
    plt.close(fig)

    fig, ax = plt.subplots(figsize=(8, 4))
    ax.plot(times, values[:, args.cell - 1], marker=".")
    ax.set_xlabel("time (h)")
    ax.set_ylabel(label)
    ax.set_title(f"{name}, cell {args.cell}")
    ax.grid(True)
    fig.savefig(args.series, dpi=100)
    plt.close(fig)
    print(f"wrote {args.map} ({name} at {times[row]:.3f} h) and {args.series} (cell {args.cell})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
