#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>

namespace Runtime::Xaml {
class TextBlock;
} // namespace Runtime::Xaml

namespace Veltrix::UI {
class NinePatchButton;
} // namespace Veltrix::UI

namespace Veltrix::XAML {

// Asks the user once per installation to rate the app in the store. Whichever way it is
// closed (a button or the back key) it is not shown again; offline, in child mode or
// while no store page is configured it is skipped and offered again later. UI thread only.
class RateDialogControl : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int FadeMs = 300;
    static constexpr const char* RatingKey = "userAppRating";
    static constexpr const char* CommentKey = "userRatingComment";
    // The configuration key of the app's page in the store (empty: the dialog is not shown).
    static constexpr const char* StoreUrlKey = "StoreUrl";

    explicit RateDialogControl(QQuickItem* parent = nullptr);

    // Shows the dialog unless it was shown before, and completes with the stored rating
    // (0 once shown), or -1 when it was skipped. Calls wait for each other.
    static QCoro::Task<std::int32_t> ShowRateAsync();
    // The dialog has been shown and closed on this installation.
    static bool DidRate();

    std::int32_t Rating() const { return m_rating + 1; }
    const std::string& RatingComment() const { return m_ratingComment; }

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;
    void LocalizeComponent();

private:
    void ApplyStyles();
    void OnSizeChanged();
    bool TakePress();
    void RateItPressed();
    void NotNowPressed();

    std::int32_t m_rating = -1;
    std::string m_ratingComment;
    bool m_buttonPressed = false;
    QQuickItem* m_popupBackground;
    Runtime::Xaml::TextBlock* m_rateTitle;
};

} // namespace Veltrix::XAML
