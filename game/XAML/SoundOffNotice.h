#pragma once

#include "runtime/xaml/UserControl.h"

#include <boost/signals2/connection.hpp>

#include <QTimer>

#include <chrono>
#include <memory>

namespace Runtime::Audio {
class AudioEngine;
}

namespace Veltrix::Mimblet::XAML {

// The one line in the window that says the sound is off and comes back by itself: shown
// for ShowFor when the character's sounds have no output (none could be opened at the
// start, or the output was lost), and gone as soon as the output is back. Its time runs
// only while no modal view (the splash, the age gate, a dialog) covers the page, so a
// user sees it for the whole ShowFor also when the output was lost under one. It takes no
// touches. UI thread only.
class SoundOffNotice : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds ShowFor = std::chrono::seconds(10);

    SoundOffNotice();
    ~SoundOffNotice() override;

    // Follows `engine`'s output from now on, showing the notice at once when it has none.
    void Watch(const std::shared_ptr<Runtime::Audio::AudioEngine>& engine);

private:
    void OutputChanged(bool hasOutput);
    // Runs the time left while nothing covers the page, holds it while something does.
    void CountWhileUncovered();
    void Hide();

    QTimer m_hide;
    std::chrono::milliseconds m_left {0};   // the showing time still owed; none: hidden
    boost::signals2::scoped_connection m_output;
    boost::signals2::scoped_connection m_covered;
    boost::signals2::scoped_connection m_uncovered;
};

} // namespace Veltrix::Mimblet::XAML
