#pragma once

#include <QCoro/QCoroTask>

#include <filesystem>
#include <optional>
#include <string>

namespace Veltrix::Sharing {

// Asks the user for a folder. UI thread only.
class IFolderPicker {
public:
    virtual ~IFolderPicker() = default;

    // The folder chosen; none when the user cancelled. `acceptLabel` names the chooser's
    // button that takes the folder (what the folder is for: "Save here"). Fails with
    // NotSupportedException when no chooser could be shown, with IOException when the
    // place chosen is no folder on this computer.
    virtual QCoro::Task<std::optional<std::filesystem::path>> PickFolder(std::string title, std::string acceptLabel) = 0;
    // Closes the chooser of an open choice, which then chooses nothing; without one, does nothing.
    virtual void Cancel() = 0;
};

} // namespace Veltrix::Sharing
