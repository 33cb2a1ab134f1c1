/*
 * Gives each SettingType a display name and builds the InvalidCastException that As() throws when
 * a value is read as a different type.
 */
#include "runtime/settings/SettingValue.h"

namespace Runtime {

const char* SettingValue::TypeName(SettingType type)
{
    switch (type) {
    case SettingType::Int32: return "Int32";
    case SettingType::Int64: return "Int64";
    case SettingType::Double: return "Double";
    case SettingType::Bool: return "Boolean";
    case SettingType::String: return "String";
    case SettingType::DateTime: return "DateTime";
    case SettingType::StringArray: return "StringArray";
    }
    // Reached only by a number that none of the seven cases names.
    return "Unknown";
}

void SettingValue::ThrowInvalidCast(SettingType stored, SettingType asked)
{
    throw InvalidCastException(std::string("Cannot read a setting of type ") + TypeName(stored) + " as " + TypeName(asked) + ".");
}

} // namespace Runtime
