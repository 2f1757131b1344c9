/*
 * Answers profile reads from a map keyed by the section and entry pair, so what a test passes to
 * Set is what GetProfileInt finds.
 */
#pragma once
// The profile of tests: integers set by the test.

#include <map>
#include <string>
#include <utility>

#include "gui/ProfileService.h"

namespace editusr {

class CFakeProfile : public CProfileService {
public:
    void Set(std::u16string section, std::u16string entry, int value) {
        // Setting the same pair again overwrites its earlier value.
        m_values[{std::move(section), std::move(entry)}] = value;
    }

    int GetProfileInt(std::u16string_view section, std::u16string_view entry, int defaultValue) const override {
        // Names must match exactly, case included.
        auto it = m_values.find({std::u16string(section), std::u16string(entry)});
        return it != m_values.end() ? it->second : defaultValue;
    }

private:
    std::map<std::pair<std::u16string, std::u16string>, int> m_values;
};

}  // namespace editusr
