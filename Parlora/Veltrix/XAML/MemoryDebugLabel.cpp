/*
 * Builds the label from its markup alone; no code here changes what it shows.
 */
#include "Parlora/Veltrix/XAML/MemoryDebugLabel.h"

namespace Veltrix::XAML {

MemoryDebugLabel::MemoryDebugLabel(QQuickItem* parent) : UserControl(parent)
{
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/MemoryDebugLabel.xaml");
}

} // namespace Veltrix::XAML
