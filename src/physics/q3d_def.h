// Quasi-3D mode: its switch (the mode's settings and profile arrays come with the mode).
#pragma once

namespace zor {

struct Q3dDef {
  bool q3dmode = false;  // quasi-3D mode on (QUASI3D_MODE)
};
inline Q3dDef q3d_def;

}  // namespace zor
