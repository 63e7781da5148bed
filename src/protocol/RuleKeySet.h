#pragma once
// A fixed set of rule names looked up in one walk over a rule list: per name
// the value of the first rule with that name, case ignored (what FindRule
// gives for each name, without one walk per name).
#include "core/ServerInfo.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>

template <size_t KeyCount>
class RuleKeySet {
    static_assert(KeyCount <= 32, "one bit per key in a length group");
    static constexpr size_t kLongestKey = 31;

public:
    consteval explicit RuleKeySet(const char* const (&names)[KeyCount])
    {
        for (size_t k = 0; k < KeyCount; ++k) {
            m_names[k] = names[k];
            m_lengths[k] = std::char_traits<char>::length(names[k]);
            m_first[k] = Lower(names[k][0]);
            if (m_lengths[k] > kLongestKey)
                throw "a key longer than kLongestKey"; // stops the compilation
            m_keysOfLength[m_lengths[k]] |= uint32_t{1} << k;
        }
    }

    // values[k] becomes the value for the k-th name, or null when no rule has it.
    void Find(const SERVER_RULES* rules, const char* (&values)[KeyCount]) const
    {
        for (const char*& value : values)
            value = nullptr;
        for (const SERVER_RULES* rule = rules; rule; rule = rule->pNext) {
            const char* name = rule->szRuleName;
            if (!name)
                continue;
            // Most rule names match no key: the length and first letter settle it.
            const size_t length = ::strnlen(name, kLongestKey + 1);
            if (length > kLongestKey)
                continue;
            const char first = Lower(name[0]);
            for (uint32_t keys = m_keysOfLength[length]; keys; keys &= keys - 1) {
                const int k = std::countr_zero(keys);
                if (!values[k] && m_first[k] == first && ::strcasecmp(m_names[k], name) == 0) {
                    values[k] = rule->szRuleValue;
                    break;
                }
            }
        }
    }

private:
    static constexpr char Lower(char c)
    {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }

    const char* m_names[KeyCount] = {};
    size_t m_lengths[KeyCount] = {};
    char m_first[KeyCount] = {};
    uint32_t m_keysOfLength[kLongestKey + 1] = {}; // bit k: key k has that length
};
