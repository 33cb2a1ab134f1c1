/*
 * Shows the sound-off line when the audio engine reports no output and hides it when the output
 * returns or its time is up. The time owed is held in m_left. A single-shot timer runs it only
 * while NavigationManager reports no root popup, and the modal view signals pause or resume it.
 */
#include "game/XAML/SoundOffNotice.h"

#include "platform/GameClient/Localization/LocalizationManager.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/audio/AudioEngine.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/TextBlock.h"

#include <QPointer>

namespace Veltrix::Mimblet::XAML {

using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;

SoundOffNotice::SoundOffNotice()
{
    InitializeComponent("ms-appx:///Veltrix/Mimblet/XAML/SoundOffNotice.xaml");
    GetElement<Runtime::Xaml::TextBlock>("NoticeText")->SetText(QString::fromStdString(GameClient::Localization::LocalizationManager::GetString("SoundOffNotice")));
    // Touches pass through to the page beneath.
    Element::SetHitTestVisible(this, false);
    Element::SetVisibility(this, Visibility::Collapsed);
    m_hide.setSingleShot(true);
    // Single shot: firing hides the notice once. The interval is replaced by start(m_left) when
    // the time resumes after a pause.
    m_hide.setInterval(ShowFor);
    connect(&m_hide, &QTimer::timeout, this, [this] { Hide(); });
    // Presenting and dismissing use the same handler, because CountWhileUncovered reads RootPopup
    // itself to decide.
    const auto modalViewsChanged = [this](QQuickItem*) { CountWhileUncovered(); };
    m_covered = Navigation::NavigationManager::ModalViewPresented.connect(modalViewsChanged);
    m_uncovered = Navigation::NavigationManager::ModalViewDismissed.connect(modalViewsChanged);
}

SoundOffNotice::~SoundOffNotice() = default;

void SoundOffNotice::Watch(const std::shared_ptr<Runtime::Audio::AudioEngine>& engine)
{
    // Raised on the engine's service thread.
    m_output = engine->OutputChanged.connect([self = QPointer<SoundOffNotice>(this)](bool hasOutput) {
        // The engine signal is moved to the UI thread. The QPointer drops the call if the notice
        // has been destroyed.
        Runtime::PostToUiThread([self, hasOutput] {
            if (self)
                self->OutputChanged(hasOutput);
        });
    });
    // The current state is checked after connecting, so a loss between the two steps is still
    // reported.
    if (!engine->HasOutput())
        OutputChanged(false);
}

void SoundOffNotice::OutputChanged(bool hasOutput)
{
    if (hasOutput) {
        Hide();
        return;
    }
    m_hide.stop();
    // Each new loss owes the full ShowFor again.
    m_left = ShowFor;
    Element::SetVisibility(this, Visibility::Visible);
    CountWhileUncovered();
}

void SoundOffNotice::CountWhileUncovered()
{
    // Nothing is owed once hidden, so modal changes do nothing.
    if (m_left <= std::chrono::milliseconds::zero())
        return;
    if (Navigation::NavigationManager::RootPopup()) {
        if (m_hide.isActive()) {
            // The time still running is saved so that an uncovering resumes from it, not from
            // ShowFor.
            const std::chrono::milliseconds left(m_hide.remainingTime());
            if (left <= std::chrono::milliseconds::zero()) {
                Hide();   // its time was up as the view came
                return;
            }
            m_left = left;
            m_hide.stop();
        }
        return;
    }
    if (m_hide.isActive())
        return;
    // Logs only the first start of a full period, not the resumes.
    if (m_left == ShowFor)
        WinUtils::Log::Logger::InfoT("SoundOffNotice", "The window says the sound is off");
    m_hide.start(m_left);
}

void SoundOffNotice::Hide()
{
    m_hide.stop();
    m_left = std::chrono::milliseconds::zero();
    Element::SetVisibility(this, Visibility::Collapsed);
}

} // namespace Veltrix::Mimblet::XAML
