/*
 * Wraps each captured buffer in DataReadyEventArgs and hands it to DataReady subscribers.
 */
#pragma once

#include "Vocapt/IMicrophoneCapture.h"

#include <boost/signals2/signal.hpp>

#include <vector>

namespace Vocapt {

// Raises an engine's captured packets.
class DataReadyEvent {
public:
    boost::signals2::signal<void(const DataReadyEventArgs&)> DataReady;

    // The buffer is moved into the args, not copied.
    void Raise(std::vector<uint8_t> buffer) { DataReady(DataReadyEventArgs(std::move(buffer))); }
};

} // namespace Vocapt
