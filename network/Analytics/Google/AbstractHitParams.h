/*
 * Holds the fixed event category, action and label texts the tracker uses, and the interface an
 * app implements to supply its custom-dimension and custom-metric indexes. The tracker reads these
 * indexes when building first-grid-load and A/B test events. HitBuilders rejects any index outside
 * 1 to 200, so each implementation must return numbers in that range.
 */
#pragma once

#include <string_view>

namespace Veltrix::Gleamnet::Analytics::Google {

// The app's custom-dimension and custom-metric numbers (1 to 200) for the tracker's hits.
class AbstractHitParams {
public:
    struct EventCategory {
        static constexpr std::string_view Specials = "Specials";
        static constexpr std::string_view Ads = "Ads";
    };
    struct EventAction {
        static constexpr std::string_view Grid = "Grid";
        static constexpr std::string_view Impressions = "Impressions";
        static constexpr std::string_view Clicks = "Clicks";
    };
    struct EventLabel {
        static constexpr std::string_view FirstLoad = "First load";
        static constexpr std::string_view AbTest = "AB test";
        static constexpr std::string_view Network = "Network";
    };

    virtual ~AbstractHitParams() = default;

    virtual int DevelBuildDimension() const = 0;
    virtual int SampledDimension() const = 0;
    virtual int SplitIndexDimension() const = 0;
    virtual int ExperimentDimension() const = 0;
    virtual int AdTypeDimension() const = 0;
    virtual int AdImpressionsMetric() const = 0;
    virtual int AdClicksMetric() const = 0;
    virtual int NetworkStateDimension() const = 0;
};

} // namespace Veltrix::Gleamnet::Analytics::Google
