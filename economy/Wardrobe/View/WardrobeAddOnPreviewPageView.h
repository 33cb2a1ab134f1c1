#pragma once

#include "economy/Wardrobe/View/IWardrobePreviewPage.h"
#include "runtime/xaml/UserControl.h"

#include <memory>
#include <string>

namespace Veltrix::UI::State {
class UiStateManager;
}

namespace Veltrix::Parlora::Wardrobe::View {

class IWardrobeDialogs;
class WardrobeItemButtonsControl;

// One page of the add-on preview: the add-on's preview picture (from the local folder,
// the default look when it cannot be read), its title and the full button row. A tap on
// the picture opens the add-on's click address. UI thread.
class WardrobeAddOnPreviewPageView : public Runtime::Xaml::UserControl, public IWardrobePreviewPage {
public:
    explicit WardrobeAddOnPreviewPageView(IWardrobeDialogs& dialogs, QQuickItem* parent = nullptr);
    ~WardrobeAddOnPreviewPageView() override;

    void Init(UI::State::UiStateManager* stateManager);
    void UpdateView(const std::shared_ptr<WardrobeAddOnItem>& item) override;
    void Activate() override;
    void UpdateBackgroundImage();
    void SetDefaultBackgroundImage();
    const std::string& ShownPictureUrl() const { return m_pictureUrl; }
    WardrobeItemButtonsControl& Buttons() { return *m_buttons; }

private:
    IWardrobeDialogs& m_dialogs;
    std::shared_ptr<WardrobeAddOnItem> m_item;
    std::string m_pictureUrl;
    std::shared_ptr<WardrobeItemButtonsControl> m_buttons;
};

} // namespace Veltrix::Parlora::Wardrobe::View
