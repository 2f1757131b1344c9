#pragma once
// The names of the elements a parse holds open, counted, so that an end tag that matches none of them
// is known at once instead of after a walk through all of them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace editusr {

class CXmlOpenNames {
public:
    // Names match without regard to letter case (full case folding).
    explicit CXmlOpenNames(bool noCase = false) : m_noCase(noCase) {}

    void Clear(bool noCase);
    void Add(std::u16string_view name);
    // Takes back one Add of the same name.
    void Remove(std::u16string_view name);
    // Whether an end tag of that name may match one of the names: a name equal to the whole end name,
    // or to a part of it that is followed by '=', '[' or ']'. Never false where one matches; without
    // regard to case, a name that folds like a part of a different length may give a true that the
    // caller's own comparison then rejects.
    bool AnyMatches(std::u16string_view endName) const;

private:
    // A key looked up without building it: its text and its hash, computed once.
    struct Probe {
        std::u16string_view text;
        size_t hash;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(const std::u16string& key) const { return Of(key); }
        size_t operator()(const Probe& probe) const { return probe.hash; }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(const std::u16string& a, const std::u16string& b) const { return a == b; }
        bool operator()(const Probe& a, const std::u16string& b) const { return a.text == b; }
        bool operator()(const std::u16string& a, const Probe& b) const { return a == b.text; }
    };
    static constexpr uint64_t kHashStart = 0xcbf29ce484222325u;
    static uint64_t Step(uint64_t hash, char16_t c) { return (hash ^ c) * 0x100000001b3u; }
    static size_t Of(std::u16string_view text);
    std::u16string Key(std::u16string_view name) const;

    bool m_noCase;
    std::unordered_map<std::u16string, uint32_t, Hash, Equal> m_counts;
};

}  // namespace editusr
