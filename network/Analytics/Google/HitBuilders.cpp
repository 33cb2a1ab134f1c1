/*
 * Holds the checks and product encoding behind the hit builders. Every parameter name and value
 * must be non-empty, custom indexes and product counts are bounded, and text fields of timing and
 * social hits are limited in bytes. Each concrete builder's default constructor sets its hit type
 * first. The convenience constructors delegate to it, set the required fields, and add optional
 * ones only when given.
 */
#include "network/Analytics/Google/HitBuilders.h"

#include "platform/WinUtils/Utils/StringUtils.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"

namespace Veltrix::Gleamnet::Analytics::Google {

namespace {

std::string Number(double value) { return WinUtils::Utils::StringUtils::ToUniString(value); }

} // namespace

void HitBuilders::SetChecked(std::map<std::string, std::string>& values, std::string_view name, std::string_view value)
{
    // Empty names and values are rejected, which keeps every stored parameter non-empty; a name
    // already present is overwritten.
    if (name.empty())
        throw Runtime::ArgumentException("paramName must not be null", "paramName");
    if (value.empty())
        throw Runtime::ArgumentException("paramValue must not be null", "paramValue");
    values[std::string(name)] = std::string(value);
}

std::string HitBuilders::IndexedName(std::string_view format, int index)
{
    // Example: format "cd{0}" with index 5 gives "cd5"; index 0 or 201 throws before any text is
    // built.
    if (index < 1 || index > MaxIndex)
        throw Runtime::ArgumentOutOfRangeException("index", "Index must be between 1 to 200, inclusive");
    return Runtime::Format(format, index);
}

void HitBuilders::AddProductTo(std::map<std::string, std::string>& values, int& productNumber, const Ecommerce::Product& product)
{
    // productNumber counts the products already added, so the 201st call throws; the first product
    // is numbered 1, giving "pr1id", "pr1pr" and so on.
    if (productNumber >= MaxProducts)
        throw Runtime::ArgumentOutOfRangeException("product", "Max 200 products allowed");
    const int n = productNumber + 1;
    // Empty texts are left out: a parameter never has an empty value.
    const auto setText = [&](std::string_view format, const std::string& value) {
        if (!value.empty())
            SetChecked(values, Runtime::Format(format, n), value);
    };
    setText(Fields::ProductId, product.Id);
    setText(Fields::ProductCategory, product.Category);
    setText(Fields::ProductName, product.Name);
    // Price, quantity and position are always written, zeros included, since their text is never
    // empty.
    SetChecked(values, Runtime::Format(Fields::ProductPrice, n), Number(product.Price));
    SetChecked(values, Runtime::Format(Fields::ProductQuantity, n), std::to_string(product.Quantity));
    SetChecked(values, Runtime::Format(Fields::ProductPosition, n), std::to_string(product.Position));
    // The currency is one hit-wide parameter, not one per product: each product with a currency
    // overwrites "cu", so the last one wins.
    if (!product.CurrencyId.empty())
        SetChecked(values, Fields::CurrencyCode, product.CurrencyId);
    // Advanced only after the product's fields were set, so the next product gets the next number.
    productNumber = n;
}

void HitBuilders::SetProductActionTo(std::map<std::string, std::string>& values, const Ecommerce::ProductAction& action)
{
    // The action is required; the transaction id is optional.
    if (action.Action.empty())
        throw Runtime::ArgumentNullException("action", "action.Action must not be null");
    SetChecked(values, Fields::ProductAction, action.Action);
    if (!action.TransactionId.empty())
        SetChecked(values, Fields::TransactionId, action.TransactionId);
}

void HitBuilders::CheckLength(std::string_view field, std::string_view value, size_t maxBytes)
{
    // Measured in bytes of the given text, not characters. Example: a 151-byte timing category
    // throws, and the message quotes the value and its size.
    if (value.size() <= maxBytes)
        return;
    throw Runtime::ArgumentException(std::string(field) + " must be max " + std::to_string(maxBytes) + " bytes, got " + std::string(value)
                                         + " with size " + std::to_string(value.size()) + " B",
                                     std::string(field));
}

HitBuilders::EventBuilder::EventBuilder() { SetHitType(HitTypes::Event); }

HitBuilders::EventBuilder::EventBuilder(std::string_view category, std::string_view action, std::string_view label,
                                        std::optional<std::int64_t> value)
    : EventBuilder()
{
    // Category and action go through Set, so empty ones throw; label and value are added only when
    // given.
    SetCategory(category).SetAction(action);
    if (!label.empty())
        SetLabel(label);
    if (value)
        SetValue(*value);
}

HitBuilders::ScreenViewBuilder::ScreenViewBuilder() { SetHitType(HitTypes::ScreenView); }

HitBuilders::TimingBuilder::TimingBuilder() { SetHitType(HitTypes::Timing); }

HitBuilders::TimingBuilder::TimingBuilder(std::string_view category, std::string_view variable, std::int64_t value,
                                          std::string_view label)
    : TimingBuilder()
{
    // Category, variable and value are required; an empty label is left out.
    SetCategory(category).SetVariable(variable).SetValue(value);
    if (!label.empty())
        SetLabel(label);
}

HitBuilders::TimingBuilder& HitBuilders::TimingBuilder::SetCategory(std::string_view category)
{
    // Limits for timing hits: category 150 bytes, variable and label 500 bytes each.
    CheckLength("category", category, 150);
    return Set(Fields::TimingCategory, category);
}

HitBuilders::TimingBuilder& HitBuilders::TimingBuilder::SetVariable(std::string_view variable)
{
    CheckLength("variable", variable, 500);
    return Set(Fields::TimingVariable, variable);
}

HitBuilders::TimingBuilder& HitBuilders::TimingBuilder::SetLabel(std::string_view label)
{
    CheckLength("label", label, 500);
    return Set(Fields::TimingLabel, label);
}

HitBuilders::SocialBuilder::SocialBuilder() { SetHitType(HitTypes::Social); }

HitBuilders::SocialBuilder::SocialBuilder(std::string_view network, std::string_view action, std::string_view target)
    : SocialBuilder()
{
    // Network and action are required; an empty target is left out.
    SetNetwork(network).SetAction(action);
    if (!target.empty())
        SetTarget(target);
}

HitBuilders::SocialBuilder& HitBuilders::SocialBuilder::SetNetwork(std::string_view network)
{
    // Limits for social hits: network and action 50 bytes each, target 2048 bytes.
    CheckLength("network", network, 50);
    return Set(Fields::SocialNetwork, network);
}

HitBuilders::SocialBuilder& HitBuilders::SocialBuilder::SetAction(std::string_view action)
{
    CheckLength("action", action, 50);
    return Set(Fields::SocialAction, action);
}

HitBuilders::SocialBuilder& HitBuilders::SocialBuilder::SetTarget(std::string_view target)
{
    CheckLength("target", target, 2048);
    return Set(Fields::SocialTarget, target);
}

HitBuilders::ExceptionBuilder::ExceptionBuilder(std::string_view description, bool fatal)
{
    SetHitType(HitTypes::Exception);
    // The description is optional, but the fatal flag is always written as "1" or "0".
    if (!description.empty())
        Set(Fields::ExceptionDescription, description);
    Set(Fields::ExceptionFatal, fatal ? "1" : "0");
}

} // namespace Veltrix::Gleamnet::Analytics::Google
