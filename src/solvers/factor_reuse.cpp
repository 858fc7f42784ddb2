// Reuse of incomplete factors from one Krylov solve to the next (see factor_reuse.h).
#include "solvers/factor_reuse.h"

#include "grid/grid_def.h"
#include "solvers/par_sum.h"
#include "solvers/solver_def.h"
#include "util/run_def.h"

namespace zor {

// The range test on ivar precedes the indexing, so an equation number outside 1..3 falls back to
// the shared set.
FactorReuse::FactorReuse(int ivar) {
  auto& sd = solver_def;
  own_ = sd.ilu_reuse && ivar >= 1 && ivar <= 3 && sd.ilu[ivar].alu.size() != 0;
  m_ = &sd.ilu[own_ ? ivar : 0];
}

bool FactorReuse::made_this_step() const {
  return m_->current && m_->dtime == run_def.dtime && m_->step == run_def.ntime;
}

const Array1<int>* FactorReuse::mask_to_compare() const {
  if (!own_ || !made_this_step() || m_->wetmask.size() != grid_def.ncells) return nullptr;
  return &m_->wetmask;
}

// Without a full-size mask nothing was compared, so `changed` is ignored.
bool FactorReuse::use_kept(double changed) const {
  return own_ && made_this_step() && (m_->wetmask.size() != grid_def.ncells || changed == 0.0);
}

void FactorReuse::decided(bool kept, const Array1<int>* iwet) {
  if (kept || !own_) return;
  IluFactors& f = *m_;
  // Stays false until fresh_run_done, so factors of a failed run are not reused.
  f.current = false;
  if (iwet == nullptr) return;
  f.dtime = run_def.dtime;
  f.step = run_def.ntime;
  auto& mask = f.wetmask;
  // A short iwet means every cell is wet and is not indexed.
  const bool all_wet = iwet->size() < grid_def.ncells;
  const int nm = mask.size();
#pragma omp parallel for schedule(static) if (nm >= detail::kParallelMin)
  for (int i = 1; i <= nm; ++i) mask(i) = all_wet ? 1 : ((*iwet)(i) != 0 ? 1 : 0);
}

bool FactorReuse::kept_run_ends(const KrylovRun& run, int slack) {
  if (run.failed) return true;
  if (!run.converged) return false;
  // Integer half: with fresh_work 10 and slack 5, 12 keeps the factors and 13 drops them for the
  // next solve.
  if (run.work > m_->fresh_work + slack / 2) m_->current = false;
  return true;
}

void FactorReuse::fresh_run_done(const KrylovRun& run) {
  // Baseline for kept_budget and kept_run_ends.
  m_->fresh_work = run.work;
  m_->current = own_ && !run.failed;
}

}  // namespace zor
