#pragma once

#include <QQuickItem>

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace Veltrix::Navigation {

// A page class as the navigation history records it: which class it is, and how to
// make a new page of it. Equal when the class is the same.
class PageType {
public:
    template <typename Page>
        requires std::derived_from<Page, QQuickItem> && std::default_initializable<Page>
    static PageType Of()
    {
        return PageType(typeid(Page), [] { return std::shared_ptr<QQuickItem>(std::make_shared<Page>()); });
    }

    // A new page of this class (its constructor registers it with the navigation manager).
    std::shared_ptr<QQuickItem> Create() const { return m_create(); }
    std::type_index Type() const { return m_type; }
    std::string Name() const { return m_type.name(); }

    bool operator==(const PageType& other) const { return m_type == other.m_type; }

private:
    PageType(std::type_index type, std::function<std::shared_ptr<QQuickItem>()> create)
        : m_type(type), m_create(std::move(create)) {}

    std::type_index m_type;
    std::function<std::shared_ptr<QQuickItem>()> m_create;
};

} // namespace Veltrix::Navigation
