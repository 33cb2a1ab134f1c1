/*
 * Finds a control's state groups by walking the QObject children of its content, then sets or
 * reads their QML state property. Groups come in order: the content root first, then StateGroups
 * depth first. GoToState uses the first group that holds the state, and CurrentState the first
 * whose name matches.
 */
#include "runtime/xaml/VisualStateManager.h"

#include "runtime/xaml/Control.h"

#include <QQmlListReference>

#include <optional>
#include <vector>

namespace Runtime::Xaml {

namespace {

bool IsStateGroup(const QObject* object) { return object->inherits("QQuickStateGroup"); }

// The state groups of the control's scope: the content root's own states and every
// StateGroup below it, not entering nested controls.
void CollectGroups(QObject* object, std::vector<QObject*>& groups)
{
    for (QObject* child : object->children()) {
        // A nested control's whole subtree is skipped, so its groups stay its own.
        if (qobject_cast<Control*>(child))
            continue;
        if (IsStateGroup(child))
            groups.push_back(child);
        CollectGroups(child, groups);
    }
}

std::vector<QObject*> GroupsOf(const Control& control)
{
    std::vector<QObject*> groups;
    if (QQuickItem* content = control.Content()) {
        groups.push_back(content);
        CollectGroups(content, groups);
    }
    return groups;
}

bool HasState(QObject* group, const QString& name)
{
    QQmlListReference states(group, "states");
    for (qsizetype i = 0; i < states.count(); ++i) {
        if (states.at(i)->property("name").toString() == name)
            return true;
    }
    return false;
}

// Disables the group's enabled transitions for the lifetime of this object.
class TransitionsOff {
public:
    explicit TransitionsOff(QObject* group)
    {
        QQmlListReference transitions(group, "transitions");
        for (qsizetype i = 0; i < transitions.count(); ++i) {
            QObject* transition = transitions.at(i);
            if (transition->property("enabled").toBool()) {
                transition->setProperty("enabled", false);
                m_disabled.push_back(transition);
            }
        }
    }
    ~TransitionsOff()
    {
        // Only the transitions this object switched off are re-enabled; ones that were already
        // disabled stay off.
        for (QObject* transition : m_disabled)
            transition->setProperty("enabled", true);
    }
    TransitionsOff(const TransitionsOff&) = delete;
    TransitionsOff& operator=(const TransitionsOff&) = delete;

private:
    std::vector<QObject*> m_disabled;
};

} // namespace

bool VisualStateManager::GoToState(Control& control, std::string_view stateName, bool useTransitions)
{
    // Built from data and size, since a string_view need not end in a null.
    const QString name = QString::fromUtf8(stateName.data(), static_cast<qsizetype>(stateName.size()));
    for (QObject* group : GroupsOf(control)) {
        if (!HasState(group, name))
            continue;
        // The guard lives only for this iteration: transitions go off before the state is set and
        // come back on when the function returns.
        std::optional<TransitionsOff> off;
        if (!useTransitions)
            off.emplace(group);
        group->setProperty("state", name);
        return true;
    }
    return false;
}

std::string VisualStateManager::CurrentState(const Control& control, std::string_view groupName)
{
    const QString name = QString::fromUtf8(groupName.data(), static_cast<qsizetype>(groupName.size()));
    for (QObject* group : GroupsOf(control)) {
        // An empty name matches the content root when it is not a StateGroup; a StateGroup matches
        // by its objectName.
        const bool named = IsStateGroup(group) ? group->objectName() == name : name.isEmpty();
        if (named)
            return group->property("state").toString().toStdString();
    }
    return {};
}

} // namespace Runtime::Xaml
