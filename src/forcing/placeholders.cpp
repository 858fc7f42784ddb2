// Nested boundaries come later: their records cannot be set up yet, so these never act.
#include "forcing/feature.h"

namespace zor {

void NEST_READ_WSE(parent_sim_type&) {}
void NEST_READ_VEL(parent_sim_type&) {}
void NEST_BND_WSE(int, const parent_sim_type&, int, const Array1<int>&, int, const Array2<int>&,
                  const Array2<float>&, int, Array1<double>&, Array2<float>&, Array1<float>&,
                  bool) {}
void NEST_BND_VEL(int, const parent_sim_type&, int, const Array1<int>&, int, const Array2<int>&,
                  const Array2<float>&, int, Array1<double>&, Array2<float>&, Array2<float>&,
                  Array1<float>&, Array1<float>&, bool) {}

}  // namespace zor
