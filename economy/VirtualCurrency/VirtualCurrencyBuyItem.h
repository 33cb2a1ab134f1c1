/*
 * Holds one offer of an offers view and gives its text form for logs. Three constructors cover the
 * common argument sets, and the shorter two delegate to the full one with the missing fields left
 * empty.
 */
#pragma once

#include "economy/VirtualCurrency/VirtualCurrencyPackReward.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Veltrix::Parlora::VirtualCurrency {

// One offer of an offers view: a pack with its price (none when free), amount and texts.
struct VirtualCurrencyBuyItem {
    // Has no click address and no payload.
    VirtualCurrencyBuyItem(std::optional<std::string> price, std::optional<std::int32_t> amount, VirtualCurrencyPackPtr pack,
                           std::optional<std::string> amountText)
        : VirtualCurrencyBuyItem(std::move(price), amount, std::move(pack), std::nullopt, std::nullopt, std::move(amountText))
    {
    }
    // Has no payload.
    VirtualCurrencyBuyItem(std::optional<std::string> price, std::optional<std::int32_t> amount, VirtualCurrencyPackPtr pack,
                           std::optional<std::string> clickUrl, std::optional<std::string> amountText)
        : VirtualCurrencyBuyItem(std::move(price), amount, std::move(pack), std::move(clickUrl), std::nullopt,
                                 std::move(amountText))
    {
    }
    VirtualCurrencyBuyItem(std::optional<std::string> price, std::optional<std::int32_t> amount, VirtualCurrencyPackPtr pack,
                           std::optional<std::string> clickUrl, std::optional<std::string> payload,
                           std::optional<std::string> amountText)
        : Price(std::move(price)), Amount(amount), Pack(std::move(pack)), ClickUrl(std::move(clickUrl)),
          Payload(std::move(payload)), AmountText(std::move(amountText))
    {
    }

    // Fixed at "VCBuyItem", and ToString starts with it.
    std::string DisplayName = "VCBuyItem";
    std::optional<std::string> Price;
    std::optional<std::int32_t> Amount;
    // May be null. ToString then prints "null", and PrepareBuyItems sorts the offer among the
    // non-free ones.
    VirtualCurrencyPackPtr Pack;
    std::optional<std::string> ClickUrl;
    std::optional<std::string> Payload;
    std::optional<std::string> AmountText;

    // "VCBuyItem [price=..., amount=..., pack=..., clickUrl=..., payload=..., amountText=...]".
    std::string ToString() const;
};

} // namespace Veltrix::Parlora::VirtualCurrency
