/*
 * Keeps two fixed rectangle sets and picks one on first use. Each zone getter reads its rectangle
 * from that pick. Current caches a reference in a function-local static, so a later change of the
 * layout setting does not switch sets.
 */
#include "game/Utils/TouchZones.h"

#include "platform/Core/AppConfiguration.h"

namespace Veltrix::Utils {

const TouchZones::Set& TouchZones::Portrait()
{
    // Braced in the order of Set's members: head, belly, left foot, right foot, tail, dumpster.
    static const Set set{{70, 90, 180, 180},  {100, 270, 120, 128}, {160, 398, 60, 60},
                         {100, 398, 60, 60}, {200, 325, 50, 80},   {255, 160, 100, 180}};
    return set;
}

const TouchZones::Set& TouchZones::Landscape()
{
    static const Set set{{370, 90, 215, 210}, {420, 300, 120, 145}, {480, 445, 60, 65},
                         {420, 445, 60, 65},  {523, 370, 50, 70},   {600, 180, 250, 220}};
    return set;
}

const TouchZones::Set& TouchZones::Current()
{
    // Evaluated once per process under C++ thread-safe static initialisation, which is what lets
    // the getters run on any thread.
    static const Set& set = Core::AppConfiguration::UseLandscapeLayout() ? Landscape() : Portrait();
    return set;
}

const TouchZones::Rectangle& TouchZones::HEAD() { return Current().head; }
const TouchZones::Rectangle& TouchZones::BELLY() { return Current().belly; }
const TouchZones::Rectangle& TouchZones::LEFT_FOOT() { return Current().leftFoot; }
const TouchZones::Rectangle& TouchZones::RIGHT_FOOT() { return Current().rightFoot; }
const TouchZones::Rectangle& TouchZones::TAIL() { return Current().tail; }
const TouchZones::Rectangle& TouchZones::DUMPSTER() { return Current().dumpster; }

} // namespace Veltrix::Utils
