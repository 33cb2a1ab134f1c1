#pragma once

namespace AssetGen {

// How a segment between two key poses moves.
enum class Ease {
    Linear,
    In,      // starts slowly
    Out,     // ends slowly
    InOut,   // slow at both ends
    Back,    // overshoots a little, then settles
    Hold,    // keeps the earlier pose until the key is reached
};

// Maps t in [0, 1] to the eased progress (0 at 0, 1 at 1).
double ApplyEase(Ease ease, double t);

} // namespace AssetGen
