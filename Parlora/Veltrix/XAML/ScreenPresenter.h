#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace Veltrix::XAML {

// Where a screen whose view is not built yet finds what puts it on screen: the view
// installs itself here, tests install a fake. Without one the screen's default runs (it
// logs that no view exists and closes at once). Any thread.
template <typename Signature>
class ScreenPresenter {
public:
    using Function = std::function<Signature>;

    void Set(Function presenter)
    {
        std::lock_guard lock(m_mutex);
        m_presenter = std::move(presenter);
    }
    Function Get() const
    {
        std::lock_guard lock(m_mutex);
        return m_presenter;
    }

private:
    mutable std::mutex m_mutex;
    Function m_presenter;
};

} // namespace Veltrix::XAML
