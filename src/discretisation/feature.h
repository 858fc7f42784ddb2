// Entry points of the spatial discretisation called by the flow initialisation.
#pragma once

#include <string>

#include "base/array.h"
#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "discretisation/deriv_def.h"
#include "grid/intp_face_lib.h"

namespace zor {

void DERIV_DEFAULTS();
void DERIV_CARDS(const std::string& card, bool& found);
void DERIV_INIT();
void INTP_SETUP();
// x and y gradients dvarx, dvary of the cell array var with the derivative method ideriv and
// the slope limiter (0 none); iwet is the flow's wet mask.
void GRADXY(const Array1<int>& iwet, const Array1<float>& var, int option, int ideriv, int limiter,
            Array1<float>& dvarx, Array1<float>& dvary);

}  // namespace zor
