#pragma once

#include "cubicbezier.h"

#include <memory>

namespace cc {

// An easing function from animation progress to eased progress. Values and
// velocities are single precision, as the animations that read them are.
class TimingFunction
{
public:
    enum class Type { kCubicBezier = 1 };

    virtual ~TimingFunction() = default;
    virtual Type GetType() const = 0;
    // The eased progress at progress x.
    virtual float GetValue(double x) const = 0;
    // d(eased progress)/d(progress) at progress x.
    virtual float Velocity(double x) const = 0;
    // The smallest and largest eased progress over progress [0, 1].
    virtual void Range(float *min, float *max) const = 0;
    virtual std::unique_ptr<TimingFunction> Clone() const = 0;
};

class CubicBezierTimingFunction : public TimingFunction
{
public:
    enum class EaseType { kEase = 0, kEaseIn = 1, kEaseOut = 2, kEaseInOut = 3, kCustom = 4 };

    // A preset by its number (0 ease ... 3 ease-in-out); null for any other.
    static std::unique_ptr<CubicBezierTimingFunction> CreatePreset(int ease_type);
    static std::unique_ptr<CubicBezierTimingFunction> CreatePreset(EaseType ease_type)
    {
        return CreatePreset(static_cast<int>(ease_type));
    }
    static std::unique_ptr<CubicBezierTimingFunction> Create(double x1, double y1, double x2, double y2);

    Type GetType() const override { return Type::kCubicBezier; }
    float GetValue(double x) const override;
    float Velocity(double x) const override;
    void Range(float *min, float *max) const override;
    std::unique_ptr<TimingFunction> Clone() const override;

    EaseType ease_type() const { return ease_type_; }
    const CubicBezier &bezier() const { return bezier_; }

private:
    CubicBezierTimingFunction(EaseType ease_type, const CubicBezier &bezier);

    CubicBezier bezier_;
    EaseType ease_type_;
};

} // namespace cc
