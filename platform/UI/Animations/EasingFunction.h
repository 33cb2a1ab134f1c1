/*
 * Numbers easing kinds from 0; AnimationHelper::CreateEasingFunction uses each value directly as
 * an index into its curve table, so inserting or reordering values shifts every mapping.
 */
#pragma once

namespace Veltrix::UI::Animations {

// The easings of the framework's storyboards; any other value is linear.
enum class EasingFunction {
    BackEaseIn = 0, BackEaseOut, BackEaseInOut,
    BounceEaseIn, BounceEaseOut, BounceEaseInOut,
    CircleEaseIn, CircleEaseOut, CircleEaseInOut,
    CubicEaseIn, CubicEaseOut, CubicEaseInOut,
    ElasticEaseIn, ElasticEaseOut, ElasticEaseInOut,
    ExponentialEaseIn, ExponentialEaseOut, ExponentialEaseInOut,
    PowerEaseIn, PowerEaseOut, PowerEaseInOut,
    QuadraticEaseIn, QuadraticEaseOut, QuadraticEaseInOut,
    QuarticEaseIn, QuarticEaseOut, QuarticEaseInOut,
    QuinticEaseIn, QuinticEaseOut, QuinticEaseInOut,
    SineEaseIn, SineEaseOut, SineEaseInOut,
    // Linear is 33, one past that table, so it yields no curve.
    Linear,
};

} // namespace Veltrix::UI::Animations
