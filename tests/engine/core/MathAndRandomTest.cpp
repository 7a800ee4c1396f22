// The seeded random source and the math helpers the game leans on.

#include <gtest/gtest.h>

#include <set>

#include "engine/core/TestComponents.h"

using namespace engine;

TEST(RandomSource, IntegerRangesExcludeTheUpperBoundAndCollapseWhenEqual) {
    Random::seed(3);
    struct Case {
        int lo, hi;
        std::set<int> allowed;
    };
    // The upper bound is left out, so -2..2 gives -2, -1, 0 and 1. When the bounds are equal or
    // reversed the lower argument comes back, which is why 7..3 gives only 7.
    const Case cases[] = {{0, 1, {0}}, {5, 5, {5}}, {-2, 2, {-2, -1, 0, 1}}, {7, 3, {7}}};
    for (const Case& c : cases) {
        std::set<int> seen;
        // With at most four allowed values, 400 draws make a missed one practically impossible,
        // and the fixed seed makes the run repeatable.
        for (int i = 0; i < 400; ++i) seen.insert(Random::range(c.lo, c.hi));
        EXPECT_EQ(seen, c.allowed) << c.lo << ".." << c.hi;
    }
}

TEST(RandomSource, SameSeedSameSequence) {
    auto draw = [](uint64_t seed) {
        Random::seed(seed);
        std::vector<double> v;
        for (int i = 0; i < 5; ++i) v.push_back(Random::range(0.0, 10.0));
        // Mixes in the integer overload, so both kinds of range have to repeat from one seed.
        v.push_back(Random::range(100, 300));
        return v;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
    Random::seed(1);
    for (int i = 0; i < 1000; ++i) {
        // Real-valued ranges are checked with both ends allowed, unlike the integer ones.
        double v = Random::range(2.0, 3.0);
        ASSERT_GE(v, 2.0);
        ASSERT_LE(v, 3.0);
    }
}

TEST(RandomSource, TheLooksStreamNeverMovesTheGamesSequence) {
    // A sound or a shake that draws its variety must not shift the traffic that follows.
    auto gameDraws = [](bool looksDrawToo) {
        // Reseeding on each call starts both runs from the same point, so the only difference
        // between them is the extra LooksRandom draws.
        Random::seed(9);
        std::vector<int> v;
        for (int i = 0; i < 20; ++i) {
            if (looksDrawToo) {
                (void)LooksRandom::range(0, 4);
                (void)LooksRandom::insideUnitSphere();
            }
            v.push_back(Random::range(0, 1000));
        }
        return v;
    };
    EXPECT_EQ(gameDraws(false), gameDraws(true));

    // Seeded with the game, repeatable, and not the game's own numbers in step.
    auto looks = [](uint64_t seed) {
        // Only Random is seeded here, and LooksRandom must follow from it: seed 9 has to give the
        // same looks numbers twice.
        Random::seed(seed);
        std::vector<int> v;
        for (int i = 0; i < 20; ++i) v.push_back(LooksRandom::range(0, 1000));
        return v;
    };
    EXPECT_EQ(looks(9), looks(9));
    // Same seed, same range and same number of draws on both sides, so equal lists would mean that
    // the two streams are copies of each other.
    EXPECT_NE(looks(9), gameDraws(false));
    for (int i = 0; i < 200; ++i) {
        const double d = LooksRandom::range(0.9, 1.0);
        ASSERT_GE(d, 0.9);
        ASSERT_LE(d, 1.0);
    }
}

TEST(RandomSource, AKeyedPickDependsOnItsKeyAloneAndMovesNoStream) {
    Random::seed(4);
    // Notes the first draw after seed 4, then seeds again. If the keyed picks below leave the
    // stream alone, the next draw is this number once more.
    const int before = Random::range(0, 1000);
    Random::seed(4);
    std::set<int> seen;
    for (uint64_t key = 0; key < 200; ++key) {
        const int pick = Random::fromKey(key, 5);
        ASSERT_GE(pick, 0);
        ASSERT_LT(pick, 5);
        EXPECT_EQ(pick, Random::fromKey(key, 5)) << "the same key, the same pick";
        seen.insert(pick);
    }
    EXPECT_EQ(seen.size(), 5u) << "every choice comes up";
    EXPECT_EQ(Random::fromKey(77, 1), 0);
    // A choice among none gives 0, just like a choice among one, so a zero count must not end in a
    // division by zero.
    EXPECT_EQ(Random::fromKey(77, 0), 0);
    EXPECT_EQ(Random::range(0, 1000), before) << "no stream was drawn from";
}

TEST(MathHelpers, LerpClampsAndMoveTowardsStopsAtTheTarget) {
    // Compared exactly, so the order of the arithmetic matters: start plus span times t. A formula
    // equal on paper could round differently and fail.
    EXPECT_EQ(mathf::lerp(-0.3, 1.0, 0.4), -0.3 + 1.3 * 0.4);
    EXPECT_EQ(mathf::lerp(2, 4, 1.5), 4);
    EXPECT_EQ(mathf::lerp(2, 4, -1), 2);
    EXPECT_EQ(mathf::moveTowards(0, 10, 3), 3);
    // A full step of 3 from 9 would reach 12, so it is cut short at 10. The step is a plain
    // distance whose direction comes from the target, which is why 0 towards -10 gives -3.
    EXPECT_EQ(mathf::moveTowards(9, 10, 3), 10);
    EXPECT_EQ(mathf::moveTowards(0, -10, 3), -3);
    EXPECT_EQ(moveTowards(Vec3(0, 0, 0), Vec3(0, 0, 10), 4), Vec3(0, 0, 4));
    // Equal ends leave a span of zero to divide by; the answer is defined as 0.
    EXPECT_EQ(mathf::inverseLerp(3, 3, 5), 0.0);
}

TEST(MathHelpers, EulerAnglesComeBackInZeroTo360WithYawAboutUp) {
    struct Case {
        Vec3 in, out;
    };
    // Angles are brought into 0 to 360 by whole turns: -90 becomes 270 and 400 becomes 40. The
    // trip through a quaternion rounds, hence the tolerance in the checks.
    const Case cases[] = {
        {{0, 90, 0}, {0, 90, 0}},   {{0, -90, 0}, {0, 270, 0}}, {{10, 20, 30}, {10, 20, 30}},
        {{-10, 0, 0}, {350, 0, 0}}, {{0, 0, -45}, {0, 0, 315}}, {{0, 400, 0}, {0, 40, 0}},
    };
    for (const Case& c : cases) {
        Vec3 e = Quat::euler(c.in).eulerAngles();
        EXPECT_NEAR(e.x, c.out.x, 1e-7) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_NEAR(e.y, c.out.y, 1e-7);
        EXPECT_NEAR(e.z, c.out.z, 1e-7);
    }
    // A positive yaw turns forward towards the right.
    Vec3 f = Quat::euler(0, 90, 0) * Vec3::forward();
    EXPECT_NEAR(distance(f, Vec3::right()), 0.0, 1e-12);
}

TEST(MathHelpers, RotationsAngleSlerpAndLookRotationAgree) {
    Quat a = Quat::euler(0, 10, 0), b = Quat::euler(0, 70, 0);
    // Both turns are about the up axis, so the angle between them is 70 - 10 = 60, and halfway
    // lies at 10 + 30 = 40.
    EXPECT_NEAR(angleBetween(a, b), 60.0, 1e-9);
    EXPECT_NEAR(slerp(a, b, 0.5).eulerAngles().y, 40.0, 1e-9);
    EXPECT_NEAR(slerp(a, b, 2.0).eulerAngles().y, 70.0, 1e-9) << "t is clamped";
    // The direction (1, 0, 1) is not of unit length and lies halfway between forward and right,
    // which is a yaw of 45.
    EXPECT_NEAR(angleBetween(Quat::lookRotation({1, 0, 1}), Quat::euler(0, 45, 0)), 0.0, 1e-6);
    EXPECT_NEAR(angleBetween(Quat::identity(), Quat::euler(0, 180, 0)), 180.0, 1e-9);

    // The lengths 2 and 4 give 3 at the middle, and the direction lies halfway between +z and +x.
    // A straight blend would give (2, 0, 1), about 2.24 long and closer to +x.
    Vec3 half = slerp(Vec3(0, 0, 2), Vec3(4, 0, 0), 0.5);
    EXPECT_NEAR(half.length(), 3.0, 1e-9) << "length is interpolated too";
    EXPECT_NEAR(angleBetween(half, {1, 0, 1}), 0.0, 1e-7);
    EXPECT_NEAR(angleBetween(Vec3(0, 0, 1), Vec3(0, 1, 0)), 90.0, 1e-9);
}
