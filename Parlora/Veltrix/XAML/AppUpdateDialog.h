#pragma once

#include <functional>
#include <string>
#include <utility>

namespace Veltrix::XAML {

// The dialog that offers an app update or announces new privacy terms. So far its kind,
// its link and showing and hiding it; the dialog itself comes with the UI framework's
// dialogs, which install themselves with SetPresenter.
class AppUpdateDialog {
public:
    enum class Kind { AppUpdate, PrivacyTerms };
    // Puts the dialog on screen (shown true) or takes it off.
    using Presenter = std::function<void(AppUpdateDialog&, bool shown)>;

    AppUpdateDialog(Kind kind, std::string link) : m_kind(kind), m_link(std::move(link)) {}

    Kind DialogKind() const { return m_kind; }
    const std::string& Link() const { return m_link; }
    bool IsShown() const { return m_shown; }

    // UI thread.
    void Show();
    void Hide();

    static void SetPresenter(Presenter presenter);

private:
    void Present(bool shown);

    Kind m_kind;
    std::string m_link;
    bool m_shown = false;
};

} // namespace Veltrix::XAML
