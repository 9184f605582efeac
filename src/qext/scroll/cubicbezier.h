#pragma once

// A unit cubic Bezier easing curve: end points (0, 0) and (1, 1), control
// points (x1, y1) and (x2, y2). Solve maps a progress x to the eased value y;
// outside [0, 1] the curve continues along its end tangents. A plain value;
// any thread.
class CubicBezier
{
public:
    CubicBezier(double x1, double y1, double x2, double y2);

    // The eased value at progress x (epsilon 1e-7 in x). Below 0 it is
    // x times the start gradient, above 1 it is 1 + (x - 1) times the end
    // gradient.
    double Solve(double x) const;
    // dy/dx at progress x, x clamped to [0, 1].
    double Slope(double x) const;

    // The range of y over t in [0, 1]: [0, 1] widened where an overshooting
    // control point takes the curve outside it.
    double range_min() const { return range_min_; }
    double range_max() const { return range_max_; }
    double start_gradient() const { return start_gradient_; }
    double end_gradient() const { return end_gradient_; }

    // The parameter t whose x(t) lies within epsilon of x; x in [0, 1].
    double SolveCurveX(double x, double epsilon) const;

private:
    double SampleX(double t) const { return ((ax_ * t + bx_) * t + cx_) * t; }
    double SampleY(double t) const { return ((ay_ * t + by_) * t + cy_) * t; }
    double SampleDerivativeX(double t) const { return (3.0 * ax_ * t + 2.0 * bx_) * t + cx_; }
    double SampleDerivativeY(double t) const { return (3.0 * ay_ * t + 2.0 * by_) * t + cy_; }

    void InitCoefficients(double x1, double y1, double x2, double y2);
    void InitGradients(double x1, double y1, double x2, double y2);
    void InitRange(double y1, double y2);

    double ax_ = 0, bx_ = 0, cx_ = 0;
    double ay_ = 0, by_ = 0, cy_ = 0;
    double start_gradient_ = 0, end_gradient_ = 0;
    double range_min_ = 0, range_max_ = 1;
};
