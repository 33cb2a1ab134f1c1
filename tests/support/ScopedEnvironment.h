#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// Environment variables for one test or fixture, put back as they were when the object
// ends (or at Restore), however the test ends: a test that fails midway leaves nothing set
// for the tests after it. Set a variable to no value to unset it.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    // One variable for the object's life.
    ScopedEnvironment(const std::string& name, std::optional<std::string> value) { Set(name, std::move(value)); }
    ~ScopedEnvironment() { Restore(); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Sets `name` (unsets it with no value); what it was before its first change here is
    // what Restore puts back.
    void Set(const std::string& name, std::optional<std::string> value)
    {
        bool seen = false;
        for (const auto& saved : m_saved)
            seen = seen || saved.first == name;
        if (!seen)
            m_saved.emplace_back(name, Current(name));
        Apply(name, value);
    }
    void Unset(const std::string& name) { Set(name, std::nullopt); }

    // Puts every variable back, the last changed first; the object then holds none.
    void Restore()
    {
        for (auto saved = m_saved.rbegin(); saved != m_saved.rend(); ++saved)
            Apply(saved->first, saved->second);
        m_saved.clear();
    }

private:
    static std::optional<std::string> Current(const std::string& name)
    {
        if (const char* value = std::getenv(name.c_str()))
            return value;
        return std::nullopt;
    }
    static void Apply(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace TestSupport
