// Which bytes the line damages, and how: decided by draws from a seeded sequence, never by time.
#include "emulator/LineNoise.h"

#include <cmath>

namespace {

// The top three bits of a draw pick which of the eight bits flips.
constexpr int kBitPickShift = 61;

// The seed sequence and the generator are defined to the bit by the language, so a seed damages
// the same bytes with every compiler and library.
std::mt19937_64 SequenceOf(std::uint64_t seed, TLineDirection direction) {
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                           static_cast<std::uint32_t>(direction)};
    return std::mt19937_64(sequence);
}

}  // namespace

TLineNoise::TLineNoise(const TLineNoiseOptions& options)
    : m_burstEvery(options.BurstEvery), m_burstLength(options.BurstLength) {
    const double percents[] = {options.FlipToModulePercent, options.FlipToToolPercent};
    for (const TLineDirection direction : {TLineDirection::ToModule, TLineDirection::ToTool}) {
        TStream& stream = StreamOf(direction);
        stream.Random = SequenceOf(options.Seed, direction);
        const double chance = percents[static_cast<std::size_t>(direction)] / 100.0;
        // Written so that a rate that is no number damages nothing.
        if (chance >= 1.0) {
            stream.HitsEveryByte = true;
        } else if (chance > 0.0) {
            stream.HitBelow = static_cast<std::uint64_t>(std::ldexp(chance, 64));
        }
    }
}

bool TLineNoise::Hits(TStream& stream) {
    if (stream.HitsEveryByte)
        return true;
    // A quiet line draws nothing, so a rate of 0 costs no more than no noise at all.
    return stream.HitBelow != 0 && stream.Random() < stream.HitBelow;
}

void TLineNoise::Damage(char* data, std::size_t size, TLineDirection direction) {
    TStream& stream = StreamOf(direction);
    const bool inBurstDirection = direction == TLineDirection::ToTool;
    std::uint64_t damaged = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const bool inBurst = inBurstDirection && m_burstLeft > 0;
        if (inBurst)
            --m_burstLeft;
        if (!inBurst && !Hits(stream))
            continue;
        const auto bit = static_cast<unsigned>(stream.Random() >> kBitPickShift);
        data[i] = static_cast<char>(static_cast<unsigned char>(data[i]) ^ (1U << bit));
        ++damaged;
    }
    if (damaged > 0)
        stream.Damaged.fetch_add(damaged, std::memory_order_relaxed);
}

void TLineNoise::CommandLineReceived() {
    if (m_burstEvery <= 0)
        return;
    if (++m_commandsSinceBurst < m_burstEvery)
        return;
    m_commandsSinceBurst = 0;
    // A burst armed while another is still pending starts over rather than adding up.
    m_burstLeft = m_burstLength;
}

std::uint64_t TLineNoise::DamagedBytes(TLineDirection direction) const {
    return m_streams[static_cast<std::size_t>(direction)].Damaged.load(std::memory_order_relaxed);
}
