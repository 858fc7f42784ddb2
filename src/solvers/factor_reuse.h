// Reuse of incomplete factors from one Krylov solve to the next: the one place that decides it.
//
// The pressure correction, u and v keep their own factor set (solver_def.ilu[1..3]) while
// ilu_reuse is on: their later solves within the same time step precondition with the kept
// factors while the wet cells are those of the factorised matrix and the solves stay about as
// quick as the first one after the factorisation. Every other solve (sediment, salinity, a direct
// call of a Krylov solver) factorises the shared set ilu[0] afresh. Factors are kept within a
// step only, so that a run continued from a hot-start file repeats the uninterrupted run bit for
// bit.
//
// A solve with kept factors may take at most `slack` more work (Arnoldi steps of GMRES,
// iterations of BiCGSTAB) than the first solve after their factorisation took; when that is not
// enough it factorises the present matrix and goes on from where it stands with the full number
// of iterations, so that it meets the same target as a solve with fresh factors. A solve with
// kept factors that needed more than half the slack beyond the fresh one leaves the factors to
// be renewed at the next solve. Used by the solver files only.
#pragma once

#include "base/array.h"
#include "solvers/solver_def.h"

namespace zor {

// What a run of Krylov iterations with one set of factors did.
struct KrylovRun {
  int work = 0;             // Arnoldi steps (GMRES) or iterations (BiCGSTAB) done
  bool converged = false;   // the residual reached its target
  bool failed = false;      // the residual or the update is not finite (status 0)
  float reduction = -1.0f;  // last residual over the first of the solve (-1: none measured)
};

class FactorReuse {
 public:
  // The factor set of a Krylov solve of equation ivar (1 pressure correction, 2 u, 3 v: their
  // own sets while reuse is on and they are sized; 0 and any other: the shared set).
  explicit FactorReuse(int ivar);

  IluFactors& factors() const { return *m_; }

  // The wet mask of kept factors that the start loop compares with the present wet cells, or
  // nullptr (no factors of this step kept, or no mask kept with them).
  const Array1<int>* mask_to_compare() const;

  // Whether the solve preconditions first with the kept factors: they were made at this step,
  // with this step length, and (`changed`: the cells whose wet state differs from the kept
  // mask, as the start loop counted them) for the same wet cells.
  bool use_kept(double changed) const;

  // The most work the run with kept factors may take.
  int kept_budget(int slack) const { return m_->fresh_work + slack; }

  // Records the decision: factors not used are to be made afresh, and an equation's own set
  // records the step, its length and the wet cells (iwet, whose size is below ncells when every
  // cell is wet; nullptr for a direct call) of the matrix about to be factorised.
  void decided(bool kept, const Array1<int>* iwet);

  // After the run with kept factors: true when it ends the solve (it converged or failed);
  // false when the matrix is to be factorised and the solve goes on with fresh factors.
  bool kept_run_ends(const KrylovRun& run, int slack);

  // After the factorisation and the run with the fresh factors.
  void fresh_run_done(const KrylovRun& run);

 private:
  bool made_this_step() const;

  IluFactors* m_;
  bool own_;
};

}  // namespace zor
