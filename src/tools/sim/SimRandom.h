#pragma once
// A small seeded generator of our own: the standard distributions differ between
// library versions, and the simulator must serve the same bytes for the same seed
// everywhere.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace sim {

// SplitMix64 finaliser, also used to derive independent seeds from several parts.
inline uint64_t MixBits(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

inline uint64_t DeriveSeed(uint64_t seed, uint64_t a, uint64_t b = 0)
{
    return MixBits(MixBits(MixBits(seed) ^ a) ^ (b * 0x2545F4914F6CDD1Dull));
}

class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}

    uint64_t Next()
    {
        m_state += 0x9E3779B97F4A7C15ull;
        uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, n); 0 when n is 0.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }

    // Uniform in [lo, hi], both included.
    int Range(int lo, int hi)
    {
        if (hi <= lo) {
            return lo;
        }
        return lo + static_cast<int>(Below(static_cast<uint32_t>(hi - lo + 1)));
    }

    // True with probability percent/100.
    bool Percent(int percent) { return static_cast<int>(Below(100)) < percent; }

    template <typename T>
    const T& Pick(const std::vector<T>& items)
    {
        return items[Below(static_cast<uint32_t>(items.size()))];
    }

    template <typename T, size_t N>
    const T& Pick(const T (&items)[N])
    {
        return items[Below(static_cast<uint32_t>(N))];
    }

    template <typename T>
    void Shuffle(std::vector<T>& items)
    {
        for (size_t i = items.size(); i > 1; --i) {
            size_t j = Below(static_cast<uint32_t>(i));
            std::swap(items[i - 1], items[j]);
        }
    }

private:
    uint64_t m_state;
};

} // namespace sim
