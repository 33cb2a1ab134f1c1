#pragma once

#include <cstdint>

namespace Veltrix::Gleamnet::Promo::News {

// News items from the grid. So far only the stored time the last news item was shown,
// which grid requests report. Any thread.
class NewsManager {
public:
    // Milliseconds since the Unix epoch; 0 when no news item was shown.
    static std::int64_t LastShownTimestamp();
    static void SetLastShownTimestamp(std::int64_t value);
};

} // namespace Veltrix::Gleamnet::Promo::News
