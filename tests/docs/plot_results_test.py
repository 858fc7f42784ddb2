#!/usr/bin/python3
"""The results-reading and plotting script of the documentation (docs/plot_results.py), on
small outputs made here: a 4 x 3 Cartesian run whose start levels are a known plane, and a
five-node mesh with a dataset written in the same layout.

    plot_results_test.py PROGRAM_DIR SOURCE_DIR WORK_DIR
"""
import os
import shutil
import subprocess
import sys
import unittest

import h5py
import numpy as np

PROGRAMS, SOURCE, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
sys.path.insert(0, os.path.join(SOURCE, "docs"))
import plot_results  # noqa: E402

NI, NJ, DX, DY = 4, 3, 10.0, 5.0
L0, SX, SY = 0.1, 0.002, 0.001
INACTIVE = (2, 2)  # (i, j): -999 in the depth file
LAND = (4, 1)      # bed 0.5 m above the datum, above the water: starts dry

CARDS = """ZOR_VERSION 3.8
GRID_FILE g.h5
BATHYMETRY_DATASET g.h5 "Grid/Datasets/Depth"
GRID_CELL_TYPES "Grid/PROPERTIES/CellTypes"
INITIAL_CONDITION_FILE init.h5
WATER_PONDING ON
MANNINGS_N_CONSTANT 0.025
STARTING_DATE_TIME 2020-01-01 00:00:00
DURATION_RUN 20 sec
HYDRO_TIMESTEP 10 sec
TIME_LIST_1 1 0.0 0.00556 0.00277778
WSE_OUT_TIMES_LIST 1
VEL_OUT_TIMES_LIST 1
END_PARAMETERS
"""


def start_level(i, j):
    """The plane the initial-condition file holds, at the centre of cell (i, j)."""
    return L0 + SX * DX * (i - 0.5) + SY * DY * (j - 0.5)


def setUpModule():
    global RUN
    RUN = os.path.join(WORK, "run")
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(RUN)
    rows = []
    for j in range(1, NJ + 1):  # rows from the south, columns from the west
        rows.append(" ".join("-999" if (i, j) == INACTIVE else "-0.5" if (i, j) == LAND
                             else "2.0" for i in range(1, NI + 1)))
    with open(os.path.join(RUN, "depths.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    subprocess.run([os.path.join(PROGRAMS, "tools", "zor_make_grid"), "--out", "g.h5",
                    "--ni", str(NI), "--nj", str(NJ), "--dx", str(DX), "--dy", str(DY),
                    "--depth-file", "depths.txt", "--init-file", "init.h5", "--level", str(L0),
                    "--level-slope-x", str(SX), "--level-slope-y", str(SY)],
                   cwd=RUN, check=True, capture_output=True)
    with open(os.path.join(RUN, "case.zrcards"), "w") as f:
        f.write(CARDS)
    subprocess.run([os.path.join(PROGRAMS, "zor"), "case.zrcards"], cwd=RUN, check=True,
                   capture_output=True, stdin=subprocess.DEVNULL)


class CartesianResults(unittest.TestCase):
    def test_the_start_levels_come_back_as_the_plane_in_a_two_d_array(self):
        xedge, yedge, types = plot_results.read_cartesian_grid(os.path.join(RUN, "g.h5"))
        np.testing.assert_allclose(xedge, [0, 10, 20, 30, 40])
        np.testing.assert_allclose(yedge, [0, 5, 10, 15])
        self.assertEqual(types.shape, (NJ, NI))
        self.assertEqual(types[INACTIVE[1] - 1, INACTIVE[0] - 1], 0)
        times, values = plot_results.read_dataset(os.path.join(RUN, "case_wse.h5"),
                                                  "/Simulation/Water_Elevation")
        np.testing.assert_allclose(times, [0.0, 0.00277778, 0.00555556], atol=1e-5)
        a = plot_results.cartesian_array(values[0], xedge, yedge)
        for j in range(1, NJ + 1):
            for i in range(1, NI + 1):
                with self.subTest(i=i, j=j):
                    if (i, j) in (INACTIVE, LAND):
                        self.assertTrue(np.isnan(a[j - 1, i - 1]), "-999 becomes NaN")
                    else:
                        self.assertAlmostEqual(a[j - 1, i - 1], start_level(i, j), places=5)
                    # the same cell by its number in the file: i + (j - 1) ni
                    cell = i + (j - 1) * NI
                    np.testing.assert_equal(values[0, cell - 1], a[j - 1, i - 1])

    def test_the_currents_start_at_rest_and_flow_downhill(self):
        _, speed = plot_results.read_dataset(os.path.join(RUN, "case_vel.h5"),
                                             "/Simulation/Current_Velocity")
        _, u = plot_results.read_dataset(os.path.join(RUN, "case_vel.h5"),
                                         "/Simulation/Current_Velocity", "x")
        self.assertEqual(np.nanmax(speed[0]), 0.0)
        cell = 3 + (3 - 1) * NI  # (3, 3): the level rises toward +x, so the water flows west
        self.assertLess(u[-1, cell - 1], 0.0)
        self.assertTrue(np.isnan(u[-1, INACTIVE[0] + (INACTIVE[1] - 1) * NI - 1]))

    def test_the_script_writes_a_map_and_a_series(self):
        out = os.path.join(WORK, "png")
        os.makedirs(out, exist_ok=True)
        for dataset in ("/Simulation/Water_Elevation", "/Simulation/Current_Velocity"):
            name = dataset.split("/")[-1]
            args = [os.path.join(RUN, "g.h5"),
                    os.path.join(RUN, "case_wse.h5" if "Water" in dataset else "case_vel.h5"),
                    dataset, "--cell", "5", "--time", "0.003",
                    "--map", os.path.join(out, name + "_map.png"),
                    "--series", os.path.join(out, name + "_series.png")]
            self.assertEqual(plot_results.main(args), 0)
            for png in ("_map.png", "_series.png"):
                with open(os.path.join(out, name + png), "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_the_labels_carry_the_units_each_dataset_stores(self):
        # The run stores levels in m and currents in m/s; a label without units is no quantity.
        cases = (("case_wse.h5", "/Simulation/Water_Elevation", "Water_Elevation (m)"),
                 ("case_vel.h5", "/Simulation/Current_Velocity", "Current_Velocity (m/s)"))
        for results, dataset, label in cases:
            with self.subTest(dataset=dataset):
                units = plot_results.dataset_units(os.path.join(RUN, results), dataset)
                self.assertEqual(plot_results.axis_label(dataset.split("/")[-1], units), label)
        for name, units, label in (("Depth", "m", "Depth (m)"), ("Fraction", "none", "Fraction"),
                                   ("Count", "", "Count")):
            with self.subTest(name=name):
                self.assertEqual(plot_results.axis_label(name, units), label)

    def test_a_cell_outside_the_grid_stops_with_a_message(self):
        with self.assertRaises(SystemExit) as stop:
            plot_results.main([os.path.join(RUN, "g.h5"), os.path.join(RUN, "case_wse.h5"),
                               "/Simulation/Water_Elevation", "--cell", "13",
                               "--map", os.path.join(WORK, "x.png"),
                               "--series", os.path.join(WORK, "y.png")])
        self.assertIn("cell 13 outside 1..12", str(stop.exception.code))


class MeshResults(unittest.TestCase):
    MESH = """MESH2D
ND 1 0.0 0.0 1.0
ND 2 10.0 0.0 1.0
ND 3 10.0 10.0 1.0
ND 4 0.0 10.0 1.0
ND 5 20.0 5.0 1.0
E4Q 1 1 2 3 4 1
E3T 2 2 5 3 1
"""

    def test_node_values_go_with_the_mesh_nodes(self):
        folder = os.path.join(WORK, "mesh")
        os.makedirs(folder, exist_ok=True)
        mesh = os.path.join(folder, "m.2dm")
        with open(mesh, "w") as f:
            f.write(self.MESH)
        results = os.path.join(folder, "m_wse.h5")
        with h5py.File(results, "w") as f:
            g = f.create_group("Simulation/Water_Elevation")
            g["Times"] = np.array([0.0, 1.0])
            g["Values"] = np.array([[0.1, 0.2, 0.3, 0.4, -999.0],
                                    [0.5, 0.6, 0.7, 0.8, 0.9]], dtype=np.float32)
        x, y, tri = plot_results.read_mesh(mesh)
        np.testing.assert_allclose(x, [0, 10, 10, 0, 20])
        np.testing.assert_allclose(y, [0, 0, 10, 10, 5])
        # the quadrilateral in two triangles, then the triangle; node numbers from 0
        np.testing.assert_array_equal(tri, [[0, 1, 2], [0, 2, 3], [1, 4, 2]])
        _, values = plot_results.read_dataset(results, "/Simulation/Water_Elevation")
        self.assertTrue(np.isnan(values[0, 4]))
        self.assertAlmostEqual(values[1, 4], 0.9, places=6)
        png = os.path.join(folder, "map.png")
        self.assertEqual(plot_results.main([mesh, results, "/Simulation/Water_Elevation",
                                            "--time", "0", "--map", png, "--series",
                                            os.path.join(folder, "series.png")]), 0)
        with open(png, "rb") as f:
            self.assertEqual(f.read(4), b"\x89PNG")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
