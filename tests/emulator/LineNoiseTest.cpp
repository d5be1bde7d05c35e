// The line's bit flips and bursts: which bytes they damage, and how, for a given seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "emulator/LineNoise.h"

namespace {

constexpr TLineDirection kDirections[] = {TLineDirection::ToModule, TLineDirection::ToTool};

std::string Damaged(TLineNoise& noise, std::string bytes, TLineDirection direction) {
    noise.Damage(bytes.data(), bytes.size(), direction);
    return bytes;
}

// Every byte value many times over, so that no bit of the damage depends on the text.
std::string AllByteValues(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 37 % 256);
    return bytes;
}

int FlippedBits(char before, char after) {
    return std::popcount(static_cast<unsigned>(static_cast<unsigned char>(before ^ after)));
}

TLineNoiseOptions Flipping(double percent, std::uint64_t seed = 1) {
    return {.FlipToModulePercent = percent, .FlipToToolPercent = percent, .Seed = seed};
}

const char* NameOf(TLineDirection direction) {
    return direction == TLineDirection::ToModule ? "to the module" : "to the tool";
}

TEST(LineNoise, SameSeedAndBytesGiveTheSameDamageAndAnotherSeedOther) {
    const std::string original = AllByteValues(2000);
    for (const TLineDirection direction : kDirections) {
        SCOPED_TRACE(NameOf(direction));
        TLineNoise first(Flipping(5, 42));
        TLineNoise second(Flipping(5, 42));
        TLineNoise otherSeed(Flipping(5, 43));
        const std::string damage = Damaged(first, original, direction);
        EXPECT_NE(damage, original);
        EXPECT_EQ(Damaged(second, original, direction), damage);
        EXPECT_NE(Damaged(otherSeed, original, direction), damage);
    }
}

TEST(LineNoise, DamageDoesNotDependOnHowTheBytesArriveInPieces) {
    const std::string original = AllByteValues(1000);
    TLineNoise whole(Flipping(10));
    const std::string expected = Damaged(whole, original, TLineDirection::ToModule);
    for (const std::size_t piece : {1U, 3U, 512U}) {
        SCOPED_TRACE(piece);
        TLineNoise pieces(Flipping(10));
        std::string bytes = original;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            pieces.Damage(bytes.data() + at, std::min(piece, bytes.size() - at),
                          TLineDirection::ToModule);
        }
        EXPECT_EQ(bytes, expected);
    }
}

TEST(LineNoise, OneDirectionsTrafficLeavesTheOthersDamageAsItWas) {
    const std::string original = AllByteValues(500);
    for (const TLineDirection direction : kDirections) {
        SCOPED_TRACE(NameOf(direction));
        const TLineDirection other = direction == TLineDirection::ToModule
                                         ? TLineDirection::ToTool
                                         : TLineDirection::ToModule;
        TLineNoise alone(Flipping(10));
        TLineNoise interleaved(Flipping(10));
        Damaged(interleaved, original, other);
        EXPECT_EQ(Damaged(interleaved, original, direction), Damaged(alone, original, direction));
    }
}

TEST(LineNoise, RateZeroLeavesEveryByteAlone) {
    const std::string original = AllByteValues(5000);
    for (const std::uint64_t seed : {0ULL, 1ULL, 0xFFFF'FFFF'FFFF'FFFFULL}) {
        TLineNoise noise(Flipping(0, seed));
        for (const TLineDirection direction : kDirections) {
            EXPECT_EQ(Damaged(noise, original, direction), original);
            EXPECT_EQ(noise.DamagedBytes(direction), 0U);
        }
    }
}

TEST(LineNoise, FullRateFlipsExactlyOneBitOfEveryByteAndEachBitInTurn) {
    const std::string original = AllByteValues(2000);
    for (const TLineDirection direction : kDirections) {
        SCOPED_TRACE(NameOf(direction));
        TLineNoiseOptions options;
        (direction == TLineDirection::ToModule ? options.FlipToModulePercent
                                               : options.FlipToToolPercent) = 100;
        TLineNoise noise(options);
        const std::string damage = Damaged(noise, original, direction);
        std::set<unsigned> flippedBits;
        for (std::size_t i = 0; i < original.size(); ++i) {
            ASSERT_EQ(FlippedBits(original[i], damage[i]), 1) << "byte " << i;
            flippedBits.insert(static_cast<unsigned>(
                std::countr_zero(static_cast<unsigned char>(original[i] ^ damage[i]))));
        }
        EXPECT_EQ(flippedBits.size(), 8U);
        EXPECT_EQ(noise.DamagedBytes(direction), original.size());
        const TLineDirection other = direction == TLineDirection::ToModule
                                         ? TLineDirection::ToTool
                                         : TLineDirection::ToModule;
        EXPECT_EQ(Damaged(noise, original, other), original);
        EXPECT_EQ(noise.DamagedBytes(other), 0U);
    }
}

TEST(LineNoise, RateDamagesAboutItsShareOfTheBytes) {
    struct TCase {
        double Percent;
        std::uint64_t Fewest;
        std::uint64_t Most;
    };
    // 10000 bytes each; the bounds are wide, and with fixed seeds the counts never change.
    const TCase cases[] = {{0.5, 25, 100}, {0.2, 5, 50}, {50, 4500, 5500}};
    const std::string original = AllByteValues(10'000);
    for (const TCase& rate : cases) {
        for (std::uint64_t seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(testing::Message() << rate.Percent << " %, seed " << seed);
            TLineNoise noise(Flipping(rate.Percent, seed));
            const std::string damage = Damaged(noise, original, TLineDirection::ToTool);
            std::uint64_t differing = 0;
            for (std::size_t i = 0; i < original.size(); ++i) {
                const int flipped = FlippedBits(original[i], damage[i]);
                ASSERT_LE(flipped, 1);
                differing += static_cast<std::uint64_t>(flipped);
            }
            EXPECT_EQ(noise.DamagedBytes(TLineDirection::ToTool), differing);
            EXPECT_GE(differing, rate.Fewest);
            EXPECT_LE(differing, rate.Most);
        }
    }
}

// One step of a line's life: a command line received, or bytes passing with the damage they
// must show, 'x' for a byte with one bit flipped and '.' for a byte left alone.
struct TStep {
    enum { Command, Received, Sent } Kind;
    std::string Pattern;
};

TEST(LineNoise, BurstDamagesTheBytesSentAfterEveryNthCommandLine) {
    struct TCase {
        const char* Name;
        int Every;
        int Length;
        std::vector<TStep> Steps;
    };
    const TStep command{TStep::Command, ""};
    const TCase cases[] = {
        {"every third answer, its first bytes",
         3,
         4,
         {command,
          {TStep::Sent, "........"},
          command,
          {TStep::Sent, "........"},
          command,
          {TStep::Sent, "xxxx...."},
          command,
          {TStep::Sent, "........"},
          command,
          {TStep::Sent, "........"},
          command,
          {TStep::Sent, "xxxx...."}}},
        {"a short answer passes the rest on",
         1,
         6,
         {command, {TStep::Sent, "xxx"}, {TStep::Sent, "xx"}, {TStep::Sent, "x...."}}},
        {"an unanswered command passes it to the next answer",
         2,
         3,
         {command, command, command, {TStep::Sent, "xxx..."}}},
        {"a new burst starts over instead of adding up",
         1,
         4,
         {command, command, {TStep::Sent, "xxxx...."}}},
        {"bursts never hit what the module receives",
         1,
         4,
         {command, {TStep::Received, "......"}, {TStep::Sent, "xxxx.."}}},
    };
    for (const TCase& burst : cases) {
        SCOPED_TRACE(burst.Name);
        TLineNoise noise({.BurstEvery = burst.Every, .BurstLength = burst.Length});
        std::uint64_t expectedDamage = 0;
        for (const TStep& step : burst.Steps) {
            if (step.Kind == TStep::Command) {
                noise.CommandLineReceived();
                continue;
            }
            const std::string original = AllByteValues(step.Pattern.size());
            const std::string damage = Damaged(
                noise, original,
                step.Kind == TStep::Sent ? TLineDirection::ToTool : TLineDirection::ToModule);
            std::string pattern;
            for (std::size_t i = 0; i < original.size(); ++i) {
                ASSERT_LE(FlippedBits(original[i], damage[i]), 1);
                pattern += original[i] == damage[i] ? '.' : 'x';
            }
            EXPECT_EQ(pattern, step.Pattern);
            expectedDamage +=
                static_cast<std::uint64_t>(std::count(pattern.begin(), pattern.end(), 'x'));
        }
        EXPECT_EQ(noise.DamagedBytes(TLineDirection::ToTool), expectedDamage);
        EXPECT_EQ(noise.DamagedBytes(TLineDirection::ToModule), 0U);
    }
}

}  // namespace
