// Repeatable damage on the emulator's line: single bit flips at a rate and bursts after commands.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <random>

enum class TLineDirection { ToModule, ToTool };

struct TLineNoiseOptions {
    // Percent (0..100) of the bytes that get one random bit flipped on their way to the module,
    // and on their way back to the tool.
    double FlipToModulePercent = 0;
    double FlipToToolPercent = 0;
    // After every BurstEvery-th command line the module receives, the next BurstLength bytes the
    // module sends are damaged; 0 for no bursts. A burst longer than the answer goes on into the
    // next bytes sent.
    int BurstEvery = 0;
    int BurstLength = 4;
    // Without a seed of their own, two runs still damage the same bytes the same way.
    std::uint64_t Seed = 1;

    bool operator==(const TLineNoiseOptions&) const = default;
};

// Used by the one thread that owns the line; the counters may be read from any thread.
class TLineNoise {
  public:
    explicit TLineNoise(const TLineNoiseOptions& options);

    // Flips one random bit in every byte of the data that the noise hits.
    void Damage(char* data, std::size_t size, TLineDirection direction);
    // Counts a command line the module received; every BurstEvery-th arms a burst.
    void CommandLineReceived();

    std::uint64_t DamagedBytes(TLineDirection direction) const;

  private:
    // Each direction draws from a sequence of its own, so that the damage of one direction does
    // not depend on how reads and writes of the other interleave with it.
    struct TStream {
        std::mt19937_64 Random;
        bool HitsEveryByte = false;
        // A byte is hit when its draw is below this; 0 never hits.
        std::uint64_t HitBelow = 0;
        std::atomic<std::uint64_t> Damaged{0};
    };

    TStream& StreamOf(TLineDirection direction) {
        return m_streams[static_cast<std::size_t>(direction)];
    }
    bool Hits(TStream& stream);

    std::array<TStream, 2> m_streams;
    int m_burstEvery;
    int m_burstLength;
    int m_commandsSinceBurst = 0;
    // Bytes the module sends next that still belong to the armed burst.
    int m_burstLeft = 0;
};
