#pragma once

// A web view for the page tests: loads nothing, but raises the events the real one
// raises for the addresses it is asked for (by code or, with PageOpens, by the page).

#include "Parlora/Veltrix/XAML/IPageWebView.h"
#include "runtime/xaml/Grid.h"

#include <memory>
#include <string>
#include <vector>

namespace UiTests {

class FakePageWebView final : public Veltrix::XAML::IPageWebView {
public:
    struct Record {
        std::vector<std::string> loaded;      // addresses that loaded
        std::vector<std::string> unsupported; // refused addresses, "(handled)" when a handler took them
        bool failLoads = false;
    };

    explicit FakePageWebView(std::shared_ptr<Record> record) : m_record(std::move(record))
    {
        m_element->SetBackground(QColor(250, 250, 245));
    }

    std::shared_ptr<QQuickItem> Element() override { return m_element; }
    void Navigate(const std::string& uri) override { PageOpens(uri); }

    void PageOpens(const std::string& uri)
    {
        if (!IsAllowed(uri)) {
            bool handled = false;
            UnsupportedUriSchemeIdentified(uri, handled);
            m_record->unsupported.push_back(handled ? uri + " (handled)" : uri);
            return;
        }
        bool cancel = false;
        NavigationStarting(uri, cancel);
        if (cancel)
            return;
        m_record->loaded.push_back(uri);
        NavigationCompleted(uri, !m_record->failLoads);
    }

private:
    std::shared_ptr<Record> m_record;
    std::shared_ptr<Runtime::Xaml::Grid> m_element = std::make_shared<Runtime::Xaml::Grid>();
};

} // namespace UiTests
