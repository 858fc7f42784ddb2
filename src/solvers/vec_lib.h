// Cell-vector kernels of the Krylov solvers: dot products, sums of squares and of absolute
// values, scaled additions, element-wise products, a combination of columns, the product with
// the compressed-row matrix, and the NaN test.
//
// Vectors are passed as pointers to their first element (element 1 of a 1-based array) with
// their length n; the kernels know nothing of the grid. Each kernel is one parallel loop with a
// static schedule. Sums accumulate in double precision and combine the threads' partial sums in
// a fixed order, so a result depends only on the number of threads.
#pragma once

namespace zor {

// True when x is NaN (x compares unequal to itself); infinities are not NaN.
bool ISNAN(float x);

float ADBK(int n, const float* a, const float* b);  // sum a(i)*b(i)
float ADAK(int n, const float* a);                  // sum a(i)^2
float SUMABSK(int n, const float* a);               // sum |a(i)|

void AESMBPAK(int n, float s, const float* b, float* a);       // a := s*b + a (s = 0: a unchanged)
void AEAPBK(int n, float* a, const float* b);                  // a := a + b
void AESMAK(int n, float s, float* a);                         // a := s*a (s = 0: a := 0)
void AESMBK(int n, float s, const float* b, float* a);         // a := s*b (s = 0: a := 0)
void AEAMBK(int n, float* a, const float* b);                  // a := a*b
void CEAMBK(int n, const float* a, const float* b, float* c);  // c := a*b
// a := sum_j c(j)*b(:,j), j = 1..m; b is n x m stored column after column (leading dim n).
void AESUMBMCK(int n, int m, const float* b, const float* c, float* a);
// c(i) := sum_{k=ia(i)}^{ia(i+1)-1} aa(k)*x(ja(k)), i = 1..n. aa, ja, ia are 1-based arrays
// passed by their first element; ja holds 1-based column numbers into x.
void CEAAMBK(int n, const float* aa, const int* ja, const int* ia, const float* x, float* c);

// Double-precision forms used inside the solvers.
double dot_d(int n, const float* a, const float* b);
double sumsq_d(int n, const float* a);
double sumabs_d(int n, const float* a);

}  // namespace zor
