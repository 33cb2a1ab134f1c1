#pragma once

#include <QImage>

#include <memory>

namespace Runtime::Xaml {
class BitmapItem;
}

namespace Veltrix::Parlora::Addons {

// A packaged add-on's picture over the character: the bitmap and the image element that
// shows it. The element always shows the current bitmap; showing and hiding the overlay
// sets the element's visibility. Without an element there is nothing to show: the
// overlay is not visible and Show and Hide do nothing. UI thread.
class AddonOverlay {
public:
    AddonOverlay() = default;
    AddonOverlay(std::shared_ptr<QImage> bitmap, std::shared_ptr<Runtime::Xaml::BitmapItem> image);

    const std::shared_ptr<QImage>& Bitmap() const { return m_bitmap; }
    void SetBitmap(std::shared_ptr<QImage> bitmap);
    const std::shared_ptr<Runtime::Xaml::BitmapItem>& Image() const { return m_image; }
    void SetImage(std::shared_ptr<Runtime::Xaml::BitmapItem> image);

    // The element's visibility is Visible.
    bool IsVisible() const;
    void Show();
    void Hide();

private:
    std::shared_ptr<QImage> m_bitmap;
    std::shared_ptr<Runtime::Xaml::BitmapItem> m_image;
};

} // namespace Veltrix::Parlora::Addons
