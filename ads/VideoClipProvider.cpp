#include "ads/VideoClipProvider.h"

#include <utility>

namespace Veltrix::Core {

std::shared_ptr<VideoClipProvider> VideoClipProvider::Instance()
{
    static const auto instance = std::make_shared<VideoClipProvider>();
    return instance;
}

std::shared_ptr<Gleamnet::Promo::Grid::GridManager> VideoClipProvider::GridManager() const
{
    std::lock_guard lock(m_mutex);
    return m_gridManager;
}

void VideoClipProvider::SetGridManager(std::shared_ptr<Gleamnet::Promo::Grid::GridManager> value)
{
    std::lock_guard lock(m_mutex);
    m_gridManager = std::move(value);
}

void VideoClipProvider::Init(bool debug)
{
    std::lock_guard lock(m_mutex);
    inTestMode = debug;
}

bool VideoClipProvider::InTestMode() const
{
    std::lock_guard lock(m_mutex);
    return inTestMode;
}

} // namespace Veltrix::Core
