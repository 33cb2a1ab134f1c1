/*
 * Keeps the scene's design size in two file-level values and fits elements to the window from it.
 * It can size and centre an element, apply a scale-then-translate render transform, or set the
 * Canvas left and width under a given transform. Window sizes come from CommonUtils and the layout
 * choice from AppConfiguration.
 */
#include "platform/Utils/ApplicationHelper.h"

#include "platform/Core/AppConfiguration.h"
#include "platform/Utils/CommonUtils.h"
#include "runtime/xaml/Canvas.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/RenderTransform.h"

#include <QQuickItem>

#include <algorithm>

namespace Veltrix::Utils {

namespace {

float BaseWidth = 320.0f;    // UI thread
float BaseHeight = 480.0f;   // UI thread

} // namespace

float ApplicationHelper::BaseSceneWidth()
{
    return BaseWidth;
}

void ApplicationHelper::SetBaseSceneWidth(float width)
{
    BaseWidth = width;
}

float ApplicationHelper::BaseSceneHeight()
{
    return BaseHeight;
}

void ApplicationHelper::SetBaseSceneHeight(float height)
{
    BaseHeight = height;
}

float ApplicationHelper::BaseSceneRatio()
{
    // With the default 320 x 480 the ratio is 2/3.
    return BaseWidth / BaseHeight;
}

void ApplicationHelper::FitVideoToScreenInAspectRatio(QQuickItem* element)
{
    FitVideoToScreenInAspectRatio(element, BaseSceneRatio());
}

void ApplicationHelper::FitVideoToScreenInAspectRatio(QQuickItem* element, float aspectRatio)
{
    const double screenWidth = CommonUtils::PreciseScreenWidth();
    const double screenHeight = CommonUtils::PreciseScreenHeight();
    // Example: a 1280 x 720 window at ratio 2/3 gives desired 480, so the element becomes 480 x
    // 720.
    const double desired = aspectRatio * screenHeight;
    double width = std::min(screenWidth, desired);
    double height = screenHeight;
    // Example: a 400 x 800 window gives desired 533, which is 33 % too wide. When the app is not
    // laid out for landscape and the window counts as landscape, the element becomes 400 x 600.
    if (!Core::AppConfiguration::UseLandscapeLayout() && CommonUtils::IsApplicationLandscape() &&
        desired > screenWidth && (desired - screenWidth) / screenWidth > 0.1) {
        width = screenWidth;
        height = screenWidth / aspectRatio;
    }
    Runtime::Xaml::Element::SetSize(element, {width, height});
    Runtime::Xaml::Element::SetHorizontalAlignment(element, Runtime::Xaml::Element::Center);
    Runtime::Xaml::Element::SetVerticalAlignment(element, Runtime::Xaml::Element::Center);
}

void ApplicationHelper::TransformElementToFitBounds(QQuickItem* element, double maxWidth, double maxHeight)
{
    const double scaledWidth = BaseSceneRatio() * maxHeight;
    // Example: maxHeight 960 gives scaledWidth 640. With maxWidth 500 the offset is 70, and the
    // scale is 960 / 480 = 2.
    const double offsetX = scaledWidth > maxWidth ? (scaledWidth - maxWidth) * 0.5 : 0.0;
    const double scale = maxHeight / BaseSceneHeight();
    Runtime::Xaml::RenderTransform::SetScaleThenTranslate(element, scale, -offsetX, 0);
}

void ApplicationHelper::PositionAndFitWidthAfterTransform(QQuickItem* element, const QTransform& transform,
                                                          double availableWidth, double availableHeight)
{
    const QTransform inverse = transform.inverted();
    const QPointF origin = inverse.map(QPointF(0, 0));
    // The scene's far corner is mapped forward to compare with the available width, while the
    // origin and the available corner are mapped back through the inverse.
    const QPointF base = transform.map(QPointF(BaseSceneWidth(), BaseSceneHeight()));
    const QPointF available = inverse.map(QPointF(availableWidth, availableHeight));
    Runtime::Xaml::Canvas::SetLeft(element, static_cast<float>(origin.x()));
    // When the scene overhangs, the width is the available span in untransformed units. Otherwise
    // the base ratio is applied to the available height.
    const double width = base.x() > availableWidth ? available.x() - origin.x() : BaseSceneRatio() * available.y();
    element->setWidth(static_cast<float>(width));
}

} // namespace Veltrix::Utils
