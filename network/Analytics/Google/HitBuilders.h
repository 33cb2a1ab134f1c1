/*
 * Builds usage-analytics hits as maps from measurement protocol parameter names to values. A
 * static-only outer class holds the parameter names, hit types and limits. The HitBuilder
 * template, parameterised on the concrete builder, stores the map and a product counter, and every
 * setter returns the concrete type so calls chain. The event, screen-view, timing, social and
 * exception builders each set their hit type on construction, and Params exposes the finished map
 * for the tracker to send. Checks run inside each setter, so an invalid call throws and keeps the
 * parameters set before it.
 */
#pragma once

#include "network/Analytics/Google/Ecommerce/Product.h"
#include "network/Analytics/Google/Ecommerce/ProductAction.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Analytics::Google {

// Builders of usage-analytics hits: parameter maps in the measurement protocol's names,
// checked as they are built (argument errors name what is wrong). Not synchronised: each
// hit is built on one thread.
class HitBuilders {
public:
    // Never instantiated: only the nested types and static helpers are used.
    HitBuilders() = delete;

    // Names holding "{0}" are formats filled with a 1-based index; for example "pr{0}id" with 3
    // gives "pr3id".
    struct Fields {
        static constexpr std::string_view HitType = "t";
        static constexpr std::string_view NonInteractionHit = "ni";
        static constexpr std::string_view Session = "sc";
        static constexpr std::string_view ScreenName = "cd";
        static constexpr std::string_view CurrencyCode = "cu";
        static constexpr std::string_view CustomDimension = "cd{0}";
        static constexpr std::string_view CustomMetric = "cm{0}";
        static constexpr std::string_view EventCategory = "ec";
        static constexpr std::string_view EventAction = "ea";
        static constexpr std::string_view EventLabel = "el";
        static constexpr std::string_view EventValue = "ev";
        static constexpr std::string_view ProductId = "pr{0}id";
        static constexpr std::string_view ProductCategory = "pr{0}ca";
        static constexpr std::string_view ProductName = "pr{0}nm";
        static constexpr std::string_view ProductPrice = "pr{0}pr";
        static constexpr std::string_view ProductQuantity = "pr{0}qt";
        static constexpr std::string_view ProductPosition = "pr{0}ps";
        static constexpr std::string_view ProductAction = "pa";
        static constexpr std::string_view TransactionId = "ti";
        static constexpr std::string_view SocialNetwork = "sn";
        static constexpr std::string_view SocialAction = "sa";
        static constexpr std::string_view SocialTarget = "st";
        static constexpr std::string_view ExceptionDescription = "exd";
        static constexpr std::string_view ExceptionFatal = "exf";
        static constexpr std::string_view TimingCategory = "utc";
        static constexpr std::string_view TimingVariable = "utv";
        static constexpr std::string_view TimingValue = "utt";
        static constexpr std::string_view TimingLabel = "utl";
    };

    // The values written under the "t" parameter.
    struct HitTypes {
        static constexpr std::string_view PageView = "pageview";
        static constexpr std::string_view ScreenView = "screenview";
        static constexpr std::string_view Event = "event";
        static constexpr std::string_view Transaction = "transaction";
        static constexpr std::string_view Item = "item";
        static constexpr std::string_view Social = "social";
        static constexpr std::string_view Exception = "exception";
        static constexpr std::string_view Timing = "timing";
    };

    // Custom dimension and metric indexes run from 1 to MaxIndex; a hit holds at most MaxProducts
    // products.
    static constexpr int MaxIndex = 200;
    static constexpr int MaxProducts = 200;

    // The parameters and checks every builder shares; T is the concrete builder, which
    // the setters return for chaining.
    template <typename T>
    class HitBuilder {
    public:
        using Parameters = std::map<std::string, std::string>;

        // Reads back a parameter; empty when it was never set, since no value is ever stored
        // empty.
        std::optional<std::string> Get(std::string_view name) const
        {
            const auto it = NameValues.find(std::string(name));
            return it == NameValues.end() ? std::nullopt : std::optional<std::string>(it->second);
        }
        // Both must be non-empty; the last value per name is kept.
        T& Set(std::string_view name, std::string_view value)
        {
            SetChecked(NameValues, name, value);
            return Self();
        }
        // Calls Set for each entry in name order, so one empty name or value throws partway and
        // keeps the entries before it.
        T& SetAll(const Parameters& parameters)
        {
            for (const auto& [name, value] : parameters)
                Set(name, value);
            return Self();
        }
        // Every concrete constructor calls this first; calling it again replaces the type.
        T& SetHitType(std::string_view hitType) { return Set(Fields::HitType, hitType); }
        T& SetNonInteractionHit(bool nonInteraction) { return Set(Fields::NonInteractionHit, nonInteraction ? "1" : "0"); }
        T& SetNewSession() { return Set(Fields::Session, "start"); }
        T& SetCurrency(std::string_view currencyCode) { return Set(Fields::CurrencyCode, currencyCode); }
        // At most MaxProducts; the n-th product's fields go under "pr<n>..".
        T& AddProduct(const Ecommerce::Product& product)
        {
            AddProductTo(NameValues, ProductNumber, product);
            return Self();
        }
        T& SetProductAction(const Ecommerce::ProductAction& action)
        {
            SetProductActionTo(NameValues, action);
            return Self();
        }
        // The index is 1 to MaxIndex.
        T& SetCustomDimension(int index, std::string_view value) { return Set(IndexedName(Fields::CustomDimension, index), value); }
        // Integers are sent as decimal text, so 42 becomes "42".
        T& SetCustomDimension(int index, std::int64_t value) { return SetCustomDimension(index, std::to_string(value)); }
        // The explicit string_view matters: a bare "1" literal would convert to bool first and
        // call this overload again.
        T& SetCustomDimension(int index, bool value) { return SetCustomDimension(index, std::string_view(value ? "1" : "0")); }
        // Metrics take whole numbers only; there is no text overload.
        T& SetCustomMetric(int index, std::int64_t value) { return Set(IndexedName(Fields::CustomMetric, index), std::to_string(value)); }

        // A reference into the builder: it changes with later setters and is valid only while the
        // builder lives.
        const Parameters& Params() const { return NameValues; }

    protected:
        // Sorted by name, so the same parameters always come out in the same order.
        Parameters NameValues;
        // Products added so far; the next one is numbered ProductNumber + 1.
        int ProductNumber = 0;

    private:
        // Valid because each concrete builder passes itself as T.
        T& Self() { return static_cast<T&>(*this); }
    };

    class EventBuilder final : public HitBuilder<EventBuilder> {
    public:
        EventBuilder();
        // An empty label and an absent value are both left out.
        EventBuilder(std::string_view category, std::string_view action, std::string_view label = {},
                     std::optional<std::int64_t> value = std::nullopt);
        EventBuilder& SetCategory(std::string_view category) { return Set(Fields::EventCategory, category); }
        EventBuilder& SetAction(std::string_view action) { return Set(Fields::EventAction, action); }
        EventBuilder& SetLabel(std::string_view label) { return Set(Fields::EventLabel, label); }
        // Sent as decimal text.
        EventBuilder& SetValue(std::int64_t value) { return Set(Fields::EventValue, std::to_string(value)); }
    };

    class ScreenViewBuilder final : public HitBuilder<ScreenViewBuilder> {
    public:
        ScreenViewBuilder();
    };

    class TimingBuilder final : public HitBuilder<TimingBuilder> {
    public:
        TimingBuilder();
        // The value is in milliseconds; the label is optional.
        TimingBuilder(std::string_view category, std::string_view variable, std::int64_t value, std::string_view label = {});
        TimingBuilder& SetCategory(std::string_view category);
        TimingBuilder& SetVariable(std::string_view variable);
        // No length check, unlike the text setters.
        TimingBuilder& SetValue(std::int64_t milliseconds) { return Set(Fields::TimingValue, std::to_string(milliseconds)); }
        TimingBuilder& SetLabel(std::string_view label);
    };

    class SocialBuilder final : public HitBuilder<SocialBuilder> {
    public:
        SocialBuilder();
        SocialBuilder(std::string_view network, std::string_view action, std::string_view target = {});
        SocialBuilder& SetNetwork(std::string_view network);
        SocialBuilder& SetAction(std::string_view action);
        SocialBuilder& SetTarget(std::string_view target);
    };

    class ExceptionBuilder final : public HitBuilder<ExceptionBuilder> {
    public:
        // This is the only constructor, so every exception hit states whether it was fatal.
        ExceptionBuilder(std::string_view description, bool fatal);
    };

private:
    // Used by every builder's Set: throws on an empty name or value, otherwise inserts or
    // overwrites.
    static void SetChecked(std::map<std::string, std::string>& values, std::string_view name, std::string_view value);
    // Fills the "{0}" of format with index after checking that index is 1 to MaxIndex.
    static std::string IndexedName(std::string_view format, int index);
    // productNumber is read and advanced in place, so the builder's counter follows each added
    // product.
    static void AddProductTo(std::map<std::string, std::string>& values, int& productNumber, const Ecommerce::Product& product);
    static void SetProductActionTo(std::map<std::string, std::string>& values, const Ecommerce::ProductAction& action);
    // Throws ArgumentException unless `value` is at most `maxBytes` UTF-8 bytes.
    static void CheckLength(std::string_view field, std::string_view value, size_t maxBytes);
};

} // namespace Veltrix::Gleamnet::Analytics::Google
