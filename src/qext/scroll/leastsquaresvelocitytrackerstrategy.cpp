/*
 * Keeps a 20-entry ring of pointer movements and fits polynomials in time to one pointer's x and y
 * over its most recent unbroken run of samples. AddMovement advances the ring before writing, and
 * Clear and ClearPointers cut the history at the newest entry. GetEstimator walks back from the
 * newest entry until the pointer is missing or a sample is older than the horizon. It then runs
 * SolveLeastSquares once per axis, using a QR decomposition by Gram-Schmidt; if either fit fails,
 * it returns a degree-0 estimate at the newest position.
 */
#include "leastsquaresvelocitytrackerstrategy.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// A polynomial of degree kMaxDegree has kMaxDegree + 1 coefficients, which sets the size of every
// basis and coefficient array.
constexpr uint32_t kMaxTerms = Estimator::kMaxDegree + 1;
constexpr uint32_t kMaxSamples = LeastSquaresVelocityTrackerStrategy::kHistorySize;
// A basis column shorter than this is (numerically) a combination of the
// others: the samples cannot tell that many terms apart.
constexpr double kMinColumnNorm = 1e-6;
// Below this weighted spread of y, the fit counts as perfect rather than dividing by a near-zero
// total.
constexpr double kMinTotalVariance = 1e-6;

using Vector = double[kMaxSamples];

double Dot(const Vector &a, const Vector &b, uint32_t m)
{
    double sum = 0;
    for (uint32_t h = 0; h < m; ++h)
        sum += a[h] * b[h];
    return sum;
}

// Sums coefficient i times t^i, lowest term first, in the same order as the design matrix columns.
double Evaluate(const float *coefficients, uint32_t n, double t)
{
    double value = 0;
    double power = 1;
    for (uint32_t i = 0; i < n; ++i) {
        value += coefficients[i] * power;
        power *= t;
    }
    return value;
}

// 1 - SSerr/SStot over the weighted samples; 1 when y barely varies.
float Determination(const float *t, const float *y, const float *w, uint32_t m, const float *c, uint32_t n)
{
    double mean = 0;
    for (uint32_t h = 0; h < m; ++h)
        mean += y[h];
    // GetEstimator calls the fit only with m of at least 2, so on that path this does not divide
    // by zero.
    mean /= m;
    double error_sum = 0;
    double total_sum = 0;
    for (uint32_t h = 0; h < m; ++h) {
        const double error = y[h] - Evaluate(c, n, t[h]);
        const double deviation = y[h] - mean;
        error_sum += w[h] * w[h] * error * error;
        total_sum += w[h] * w[h] * deviation * deviation;
    }
    return static_cast<float>(total_sum > kMinTotalVariance ? 1 - error_sum / total_sum : 1);
}

} // namespace

bool SolveLeastSquares(
    const float *t, const float *y, const float *w, uint32_t m, uint32_t n, float *out_coefficients, float *out_det)
{
    // a[i] is column i of the weighted design matrix: w * t^i.
    Vector a[kMaxTerms];
    for (uint32_t h = 0; h < m; ++h) {
        a[0][h] = w[h];
        for (uint32_t i = 1; i < n; ++i)
            a[i][h] = a[i - 1][h] * t[h];
    }

    // Modified Gram-Schmidt: A = QR, Q orthonormal, R upper triangular.
    Vector q[kMaxTerms];
    double r[kMaxTerms][kMaxTerms];
    for (uint32_t j = 0; j < n; ++j) {
        std::copy(a[j], a[j] + m, q[j]);
        for (uint32_t i = 0; i < j; ++i) {
            const double dot = Dot(q[j], q[i], m);
            for (uint32_t h = 0; h < m; ++h)
                q[j][h] -= dot * q[i][h];
        }
        const double norm = std::sqrt(Dot(q[j], q[j], m));
        // Samples that all share one time, for example, make the t column parallel to the constant
        // column, so its residual here is near zero.
        if (norm < kMinColumnNorm)
            return false;
        for (uint32_t h = 0; h < m; ++h)
            q[j][h] /= norm;
        for (uint32_t i = 0; i < n; ++i)
            r[j][i] = i < j ? 0 : Dot(q[j], a[i], m);
    }

    // R b = Q^T (w y), solved from the last coefficient up.
    Vector wy;
    for (uint32_t h = 0; h < m; ++h)
        wy[h] = y[h] * w[h];
    double b[kMaxTerms];
    // Counting down with i-- > 0 runs i from n - 1 to 0 and stops without unsigned wrap.
    for (uint32_t i = n; i-- > 0;) {
        b[i] = Dot(q[i], wy, m);
        for (uint32_t j = n - 1; j > i; --j)
            b[i] -= r[i][j] * b[j];
        // r[i][i] is the residual norm already checked against kMinColumnNorm above, so this
        // division is not by a near-zero value.
        b[i] /= r[i][i];
    }
    for (uint32_t i = 0; i < n; ++i)
        out_coefficients[i] = static_cast<float>(b[i]);
    *out_det = Determination(t, y, w, m, out_coefficients, n);
    return true;
}

LeastSquaresVelocityTrackerStrategy::LeastSquaresVelocityTrackerStrategy(uint32_t degree)
    : degree_(degree)
{
}

void LeastSquaresVelocityTrackerStrategy::Clear()
{
    index_ = 0;
    // Only the newest slot is emptied: GetEstimator stops at the first entry that lacks the
    // pointer, so older slots become unreachable.
    movements_[0].id_bits = BitSet32();
}

void LeastSquaresVelocityTrackerStrategy::ClearPointers(BitSet32 id_bits)
{
    // Removing ids from the newest entry cuts each removed pointer's history at once, because the
    // backward walk needs the bit at every step.
    movements_[index_].id_bits.value &= ~id_bits.value;
}

void LeastSquaresVelocityTrackerStrategy::AddMovement(
    int64_t event_time_us, BitSet32 id_bits, const Position *positions)
{
    // The ring advances before writing, so index_ always names the newest movement; after 20
    // additions the oldest entry is overwritten.
    index_ = (index_ + 1) % kHistorySize;
    Movement &movement = movements_[index_];
    movement.event_time_us = event_time_us;
    movement.id_bits = id_bits;
    // Positions are packed in id order, one per marked bit; GetPosition finds them with
    // index_of_bit.
    std::copy(positions, positions + id_bits.count(), movement.positions);
}

bool LeastSquaresVelocityTrackerStrategy::GetEstimator(uint32_t id, Estimator *out_estimator) const
{
    *out_estimator = Estimator();

    // Newest first; times are ages in seconds, negative.
    float x[kHistorySize], y[kHistorySize], w[kHistorySize], time[kHistorySize];
    const Movement &newest = movements_[index_];
    uint32_t m = 0;
    uint32_t index = index_;
    while (m < kHistorySize) {
        const Movement &movement = movements_[index];
        if (!movement.id_bits.has_bit(id))
            break;
        const int64_t age_us = newest.event_time_us - movement.event_time_us;
        // Example: with the newest sample at 1,000,000 us, a sample at 850,000 us is 150 ms old
        // and ends the walk.
        if (age_us > kHorizonUs)
            break;
        const Position &position = movement.GetPosition(id);
        x[m] = position.x;
        y[m] = position.y;
        w[m] = 1.0f;
        // An age of 20,000 us becomes -0.02 s. The newest sample sits at time 0, so the fitted
        // coefficient 1 is the velocity at that moment.
        time[m] = static_cast<float>(-static_cast<double>(age_us) / 1e6);
        ++m;
        index = index == 0 ? kHistorySize - 1 : index - 1;
    }
    if (m == 0)
        return false;

    out_estimator->time_us = newest.event_time_us;
    // m samples support at most degree m - 1; a single sample gives degree 0 and skips the fit.
    const uint32_t degree = std::min(degree_, m - 1);
    if (degree >= 1) {
        float x_det = 0;
        float y_det = 0;
        const uint32_t n = degree + 1;
        if (SolveLeastSquares(time, x, w, m, n, out_estimator->xcoeff, &x_det)
            && SolveLeastSquares(time, y, w, m, n, out_estimator->ycoeff, &y_det)) {
            out_estimator->degree = degree;
            // Confidence is the product of both axes' coefficients of determination.
            out_estimator->confidence = x_det * y_det;
            return true;
        }
    }

    // Too few usable samples for a slope: the position alone.
    *out_estimator = Estimator();
    out_estimator->xcoeff[0] = x[0];
    out_estimator->ycoeff[0] = y[0];
    out_estimator->time_us = newest.event_time_us;
    out_estimator->degree = 0;
    out_estimator->confidence = 1;
    return true;
}

} // namespace ui
