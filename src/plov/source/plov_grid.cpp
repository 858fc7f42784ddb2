// Structured grids: the attributes and datasets of a GRID group that place a 2-D or 3-D grid
// indexed by I, J, K in space (origin, bearing, dip, roll), its coordinates along each
// direction and its optional extrusion into layers, and the grid's property groups.
//
// Only the ranges of the codes are checked here; what each grid type, extrusion type and
// orientation stands for belongs to the callers.
#include <cstdint>
#include <string>

#include "plov/source/plov_hdf5.h"
#include "plov/source/plov_mesh_grid_private.h"

namespace plov {

using namespace detail;

namespace {

// Each name is shared by the setter, the getter and any existence probe of its attribute, so they
// all address the same stored item. These strings are part of the file format: changing one leaves
// the value in existing files out of reach. Extrudevals names a dataset; the others name
// attributes.
constexpr const char* kGridtype = "Gridtype";
constexpr const char* kNumdimensions = "Numdimensions";
constexpr const char* kExtrudetype = "Extrudetype";
constexpr const char* kOrigin = "Origin";
constexpr const char* kOrientation = "Orientation";
constexpr const char* kBearing = "Bearing";
constexpr const char* kDip = "Dip";
constexpr const char* kRoll = "Roll";
constexpr const char* kCompOrigin = "CompOrigin";
constexpr const char* kDirection = "Direction";
constexpr const char* kNumI = "NumI";
constexpr const char* kNumJ = "NumJ";
constexpr const char* kNumK = "NumK";
constexpr const char* kExtrudelayers = "Extrudelayers";
constexpr const char* kExtrudevals = "Extrudevals";

// An integer attribute whose value must lie in lo..hi (else code, nothing written).
int write_ranged(hid_t grid, const char* name, int value, int lo, int hi, int code) {
  // Both bounds are inclusive. The caller picks the error code, so a wrong dimension count can be
  // told from a wrong enum code.
  if (value < lo || value > hi) {
    pvpPushErrorMessage(std::string("Error: ") + name + " " + std::to_string(value) +
                        " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
    return code;
  }
  return write_int(grid, name, value);
}

// The answer goes to *exists as 1 or 0, and exists may be null. It is written whatever the status
// is, so check the returned status before relying on it.
int attribute_exists(hid_t grid, const char* name, unsigned char* exists) {
  bool e = false;
  int st = pvpDoesAttributeExist(grid, name, &e);
  if (exists) *exists = e ? 1 : 0;
  return st;
}

// A 1-D dataset of n doubles, contiguous and uncompressed, created once.
int write_vector(hid_t grid, const char* name, int n, const double* values) {
  // Tested before the cast below, so that no zero or negative length becomes a dataset dimension.
  if (n < 1) return PV_ERROR_NO_VALUES;
  pvpDatasetParams p;
  pvpInitDatasetParams(&p, 1, false, -1);
  auto d = static_cast<pvsize_t>(n);
  // The current size, the maximum size and the chunk size are all n, so the dataset cannot grow
  // later. The chunk size has no effect on a contiguous layout.
  pvpSetDatasetParamsDim(&p, 0, d, d, d);
  return pvpWriteDsetDouble(grid, name, &p, values);
}

// Number of extrusion values the grid needs for the given layers; 0, or a negative status.
int required_extrusion_values(hid_t grid, int layers, int64_t* required) {
  // The extrusion type must already be stored in the grid; when it cannot be read, the failed
  // status ends the count here.
  int type = 0;
  int st = read_int(grid, kExtrudetype, &type);
  if (st < 0) return st;
  // Type 0 takes one value per layer and needs neither NumI nor NumJ: 5 layers need 5 values.
  if (type == 0) {
    *required = layers;
    return 0;
  }
  // Type 1 passes the range check of pvSetExtrusionType but takes no values, so it is refused
  // here.
  if (type != 2 && type != 3) {
    pvpPushErrorMessage("Error: extrusion values are given for extrusion type " +
                        std::to_string(type));
    return PV_ERROR_EXTRUDE_TYPE;
  }
  // NumI and NumJ count cells, so each direction has one more node than cells. With NumI 4, NumJ 3
  // and 2 layers, type 2 needs 5 * 4 * 2 = 40 values and type 3 needs 4 * 3 * 2 = 24. The products
  // are formed in 64 bits because two int counts can exceed the int range.
  int ni = 0, nj = 0;
  st = read_int(grid, kNumI, &ni);
  if (st < 0) return st;
  st = read_int(grid, kNumJ, &nj);
  if (st < 0) return st;
  // Type 2 has a value per node column of every layer, type 3 a value per cell column.
  int64_t columns = type == 2 ? (int64_t{ni} + 1) * (int64_t{nj} + 1) : int64_t{ni} * nj;
  *required = columns * layers;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- setters

int pvSetGridType(hid_t grid, int type) {
  return write_ranged(grid, kGridtype, type, 0, 3, PV_ERROR_GRID_ENUM);
}
// Only 2 and 3 are accepted. pvWriteCoordsK reads this value back, so set it before writing K
// coordinates.
int pvSetNumberOfDimensions(hid_t grid, int n) {
  return write_ranged(grid, kNumdimensions, n, 2, 3, PV_ERROR_GRID_DIMS);
}
int pvSetExtrusionType(hid_t grid, int type) {
  return write_ranged(grid, kExtrudetype, type, 0, 3, PV_ERROR_GRID_ENUM);
}
// The three components form one attribute of three doubles, so a single probe, pvOriginExists,
// covers them all.
int pvSetOrigin(hid_t grid, double x, double y, double z) {
  const double xyz[3] = {x, y, z};
  return pvpWriteAttributeDouble(grid, kOrigin, 3, xyz);
}
int pvSetOrientation(hid_t grid, int orientation) {
  return write_ranged(grid, kOrientation, orientation, 0, 1, PV_ERROR_GRID_ENUM);
}
// The angles are stored as given, with no range or unit applied here.
int pvSetBearing(hid_t grid, double bearing) { return write_double(grid, kBearing, bearing); }
int pvSetDip(hid_t grid, double dip) { return write_double(grid, kDip, dip); }
int pvSetRoll(hid_t grid, double roll) { return write_double(grid, kRoll, roll); }
int pvSetComputationalOrigin(hid_t grid, int origin) {
  return write_int(grid, kCompOrigin, origin);
}
int pvSetDirection(hid_t grid, int direction) { return write_int(grid, kDirection, direction); }
// pvWriteExtrudeValues reads NumI and NumJ back for extrusion types 2 and 3, so they must be set
// before it is called for those types.
int pvSetNumI(hid_t grid, int n) { return write_int(grid, kNumI, n); }
int pvSetNumJ(hid_t grid, int n) { return write_int(grid, kNumJ, n); }
int pvSetNumK(hid_t grid, int n) { return write_int(grid, kNumK, n); }

// n is not compared with NumI, so the coordinates and the count can be written in either order.
int pvWriteCoordsI(hid_t grid, int n, const double* coords) {
  return write_vector(grid, "CoordsI", n, coords);
}
int pvWriteCoordsJ(hid_t grid, int n, const double* coords) {
  return write_vector(grid, "CoordsJ", n, coords);
}
int pvWriteCoordsK(hid_t grid, int n, const double* coords) {
  // K coordinates are accepted only for a grid already declared 3-D; a missing Numdimensions ends
  // the call with the failed read's status.
  int dims = 0;
  int st = read_int(grid, kNumdimensions, &dims);
  if (st < 0) return st;
  if (dims != 3) {
    pvpPushErrorMessage("Error: CoordsK given for a grid of " + std::to_string(dims) +
                        " dimensions");
    return PV_ERROR_GRID_DIMS;
  }
  return write_vector(grid, "CoordsK", n, coords);
}

// The extrusion type must be stored first, and for types 2 and 3 also NumI and NumJ. All checks
// come before the first write, so a refused call leaves the grid unchanged.
int pvWriteExtrudeValues(hid_t grid, int layers, int n, const double* values) {
  int64_t required = 0;
  int st = required_extrusion_values(grid, layers, &required);
  if (st < 0) return st;
  // The layer test is needed on its own: for type 0, layers -1 gives required -1, which n = -1
  // would match. n is widened to 64 bits for the comparison, so a large requirement is not cut
  // down to fit an int.
  if (layers < 0 || required < 0 || n != required) {
    pvpPushErrorMessage("Error: " + std::to_string(n) + " extrusion values given for " +
                        std::to_string(layers) + " layers where the grid needs " +
                        std::to_string(required));
    return PV_ERROR_EXTRUDE_COUNT;
  }
  // Reached with n = 0 when the requirement is itself 0, for example with 0 layers.
  if (n < 1) return PV_ERROR_NO_VALUES;
  // The layer count and the values are written together once: a second call must not change
  // the layer count of values already stored.
  bool exists = false;
  {
    // The probe is silenced because absence is the normal case. The inner scope closes the dataset
    // again before anything is written.
    DsetId d(open_dset_quiet(grid, kExtrudevals));
    exists = d.ok();
  }
  if (exists) {
    pvpPushErrorMessage("Error: the grid's Extrudevals are already written");
    return PV_ERROR_DATASET;
  }
  // The layer count goes first: if writing it fails, no Extrudevals dataset has been created, and
  // the check above does not block another attempt.
  st = write_int(grid, kExtrudelayers, layers);
  if (st < 0) return st;
  return write_vector(grid, kExtrudevals, n, values);
}

// ---------------------------------------------------------------- getters

int pvGetGridType(hid_t grid, int* type) { return read_int(grid, kGridtype, type); }
int pvGetExtrusionType(hid_t grid, int* type) { return read_int(grid, kExtrudetype, type); }
int pvGetNumberOfDimensions(hid_t grid, int* n) { return read_int(grid, kNumdimensions, n); }
int pvGetOrientation(hid_t grid, int* o) { return read_int(grid, kOrientation, o); }
int pvGetComputationalOrigin(hid_t grid, int* o) { return read_int(grid, kCompOrigin, o); }
int pvGetDirection(hid_t grid, int* d) { return read_int(grid, kDirection, d); }
int pvGetNumI(hid_t grid, int* n) { return read_int(grid, kNumI, n); }
int pvGetNumJ(hid_t grid, int* n) { return read_int(grid, kNumJ, n); }
int pvGetNumK(hid_t grid, int* n) { return read_int(grid, kNumK, n); }
int pvGetExtrudeLayers(hid_t grid, int* layers) { return read_int(grid, kExtrudelayers, layers); }

int pvGetOrigin(hid_t grid, double* x, double* y, double* z) {
  // Reading into a local array leaves the caller's variables untouched on failure and lets any of
  // x, y and z be null.
  double xyz[3] = {0.0, 0.0, 0.0};
  int st = pvpReadAttributeDouble(grid, kOrigin, 3, xyz);
  if (st < 0) return st;
  if (x) *x = xyz[0];
  if (y) *y = xyz[1];
  if (z) *z = xyz[2];
  return st;
}
int pvGetBearing(hid_t grid, double* v) { return read_double(grid, kBearing, v); }
int pvGetDip(hid_t grid, double* v) { return read_double(grid, kDip, v); }
int pvGetRoll(hid_t grid, double* v) { return read_double(grid, kRoll, v); }

// These probes let a caller tell an attribute that was never set from one whose read failed.
int pvOriginExists(hid_t grid, unsigned char* e) { return attribute_exists(grid, kOrigin, e); }
int pvBearingExists(hid_t grid, unsigned char* e) { return attribute_exists(grid, kBearing, e); }
int pvDipExists(hid_t grid, unsigned char* e) { return attribute_exists(grid, kDip, e); }
int pvRollExists(hid_t grid, unsigned char* e) { return attribute_exists(grid, kRoll, e); }
int pvCompOriginExists(hid_t grid, unsigned char* e) {
  return attribute_exists(grid, kCompOrigin, e);
}
int pvDirectionExists(hid_t grid, unsigned char* e) {
  return attribute_exists(grid, kDirection, e);
}

int pvReadCoordsI(hid_t grid, int n, double* c) {
  return pvpReadDset1DDouble(grid, "CoordsI", n, c);
}
int pvReadCoordsJ(hid_t grid, int n, double* c) {
  return pvpReadDset1DDouble(grid, "CoordsJ", n, c);
}
// Unlike the writer, this does not consult Numdimensions; the outcome depends on the dataset
// alone.
int pvReadCoordsK(hid_t grid, int n, double* c) {
  return pvpReadDset1DDouble(grid, "CoordsK", n, c);
}
// n is the total number of values, not the number of layers: 40 in the type 2 case of 4 x 3 cells
// and 2 layers.
int pvReadExtrudeValues(hid_t grid, int n, double* v) {
  return pvpReadDset1DDouble(grid, kExtrudevals, n, v);
}

// ---------------------------------------------------------------- property groups

hid_t pvOpenGridPropertyGroup(hid_t grid, hid_t* group) {
  // The helper first tries a silenced open and creates the group only if that fails. The
  // identifier, or the failure value, is both returned and stored in *group when group is given;
  // the caller closes the opened group.
  return pvpOpenOrCreatePropertyGroup(grid, "PROPERTIES", group);
}
hid_t pvOpenGridCellPropertyGroup(hid_t grid, hid_t* group) {
  // Cell and node properties sit in separately named groups directly under the grid, yet the
  // helper creates them with the same PROPERTIES type as the general group.
  return pvpOpenOrCreatePropertyGroup(grid, "GridCellProps", group);
}
hid_t pvOpenGridNodePropertyGroup(hid_t grid, hid_t* group) {
  return pvpOpenOrCreatePropertyGroup(grid, "GridNodeProps", group);
}
// Creating is the same operation as opening, so an existing group is returned with its contents
// rather than reported as a duplicate. The cell and node versions below behave alike.
hid_t pvCreateGridPropertyGroup(hid_t grid, hid_t* group) {
  return pvOpenGridPropertyGroup(grid, group);
}
hid_t pvCreateGridCellPropertyGroup(hid_t grid, hid_t* group) {
  return pvOpenGridCellPropertyGroup(grid, group);
}
hid_t pvCreateGridNodePropertyGroup(hid_t grid, hid_t* group) {
  return pvOpenGridNodePropertyGroup(grid, group);
}

}  // namespace plov
