/*
 * Tests the KRS filter through the Krs helper, whose facade runs an analysis with Execute(…, 1, …)
 * and an apply with Execute(…, 2, …). Store and Result move the result block in and out, and tests
 * read and write its words with Read32 and Write32 at named offsets. An apply needs a finished
 * analysis or a stored result; before either, Result and apply give UCF_ERR_NOTANALYSED. The
 * checks cover histogram counts, fixed result words, strip runs against whole runs, in-place runs,
 * sizes and formats that are refused, and arbitrary stored results. The preset step and curve
 * derivation are also called directly on KrsSettings and KrsCorrection.
 */
#include "Filters/FilterRegistry.h"
#include "Filters/KrsCorrection.h"
#include "Filters/KrsResult.h"
#include "Filters/UCF_KRS.h"
#include "Filters/UsmKernels.h"
#include "KrsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

using namespace krs;

// A picture with every byte at 120: analysis fails, yet it still leaves a full result whose
// refusal word is set, and an apply of that result refuses and changes no row.
TEST(Krs, AUniformPictureIsRefusedAndItsResultSaysSo)
{
    Picture p(40, 30);
    p.Fill(120);
    Krs krs(p);
    ASSERT_EQ(krs.facade->GetLastResult(), UCF_OK);
    EXPECT_EQ(krs.Result(nullptr), UCF_ERR_NOTANALYSED) << "before any analysis";
    EXPECT_EQ(krs.facade->Execute(nullptr, 1, 0), UCF_ERR_ANALYSIS);
    std::vector<uint8_t> result;
    ASSERT_EQ(krs.Result(&result), UCF_OK);
    ASSERT_EQ(result.size(), 16028u);
    EXPECT_NE(Read32(result.data(), kRefusal), 0);
    // Copied before the apply so that SameRows can show that no byte moved.
    const Picture before = p;
    EXPECT_EQ(krs.facade->Execute(nullptr, 2, 0), UCF_ERR_REFUSED);
    EXPECT_TRUE(p.SameRows(before));
}

TEST(Krs, APhotoGivesTheResultLayoutAndTheGridsCounts)
{
    // For a 120×90 picture the fixed words come back as listed, with radius 12 and the refusal
    // word clear.
    Picture p = PhotoLike(120, 90);
    Krs krs(p);
    ASSERT_EQ(krs.facade->Execute(nullptr, 1, 0), UCF_OK);
    std::vector<uint8_t> r;
    ASSERT_EQ(krs.Result(&r), UCF_OK);
    ASSERT_EQ(r.size(), 16028u);
    EXPECT_EQ(Read32(r.data(), kRadius), 12);
    EXPECT_EQ(Read32(r.data(), kVariant), 1);
    EXPECT_EQ(Read32(r.data(), kEnable), 1);
    EXPECT_EQ(Read32(r.data(), kBaseCurveSwitch), 0);
    EXPECT_EQ(Read32(r.data(), kAfterRequest), 0);
    EXPECT_EQ(Read32(r.data(), kMemorySwitch), 0);
    EXPECT_EQ(Read32(r.data(), kRefusal), 0);

    // Step 1 on a picture this small: every pixel of every row but the last.
    uint32_t expected[4][256] = {};
    uint32_t n = 0;
    // Rows 0 to 88 only, so the last row never counts.
    for (int32_t y = 0; y < 89; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            const uint8_t* px = p.At(x, y);
            // Weights that sum to 128, so a grey level stays itself; bytes (10, 20, 30) give
            // (38·30 + 76·20 + 14·10) >> 7 = 2800 >> 7 = 21.
            const int32_t lum = (38 * px[2] + 76 * px[1] + 14 * px[0]) >> 7;
            // A pixel at luminance 0 or 255 is left out of all four histograms and of the count
            // alike.
            if (lum == 0 || lum == 255)
                continue;
            // Histogram 0 counts luminance, and histograms 1 to 3 count bytes 2, 1 and 0.
            ++n, ++expected[0][lum], ++expected[1][px[2]], ++expected[2][px[1]], ++expected[3][px[0]];
        }
    EXPECT_EQ(ReadU32(r.data(), kCount), n);
    uint32_t largest = 0;
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t v = 0; v < 256; ++v) {
            ASSERT_EQ(ReadU32(r.data(), kHistograms + 4 * (256 * k + v)), expected[k][v]) << k << " " << v;
            // The before-histograms hold even levels only, 128 per channel at index v / 2, and the
            // largest is taken over those.
            if (v % 2 == 0) {
                ASSERT_EQ(ReadU32(r.data(), kBefore + 4 * (128 * k + v / 2)), expected[k][v]);
                largest = std::max(largest, expected[k][v]);
            }
        }
    // The ceiling is the smaller of that largest count and n / 50, e.g. n = 5000 with a largest of
    // 150 gives 100.
    EXPECT_EQ(ReadU32(r.data(), kCeiling), std::min(largest, n / 50));
}

TEST(Krs, AStoredResultAppliesWithoutAnalysisAndStripsEqualAWholeApply)
{
    // The analysing Krs lives in its own scope, so the apply below starts from the stored result
    // alone.
    Picture p = PhotoLike(64, 48);
    std::vector<uint8_t> result;
    {
        Krs krs(p);
        ASSERT_EQ(krs.facade->Execute(nullptr, 1, 0), UCF_OK);
        ASSERT_EQ(krs.Result(&result), UCF_OK);
    }
    Write32(result.data(), kMemorySwitch, 1); // the memory-colour filter joins in
    // Filled with 0x77 so that the bytes the apply leaves alone stay visible: byte 3 of each pixel
    // must keep it.
    Picture whole(64, 48);
    whole.Fill(0x77);
    {
        Krs krs(p, &whole);
        // A result one byte short is rejected before the full one is accepted.
        EXPECT_EQ(krs.Store(result, kResultBytes - 1), UCF_ERR_BADPARAM);
        ASSERT_EQ(krs.Store(result), UCF_OK);
        ASSERT_EQ(krs.facade->Execute(nullptr, 2, 0), UCF_OK);
    }
    EXPECT_FALSE(whole.SameRows(p)) << "the picture was corrected";
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            ASSERT_EQ(whole.At(x, y)[3], 0x77) << "alpha untouched";
    // Each strip height must give the whole apply's bytes; 48 rows in strips of 5 end with a strip
    // of 3.
    for (int32_t lines : {1, 5, 16}) {
        Picture strips(64, 48);
        strips.Fill(0x77);
        Krs krs(p, &strips);
        ASSERT_EQ(krs.Store(result), UCF_OK);
        ASSERT_EQ(krs.facade->Execute(nullptr, 2, lines), UCF_OK);
        EXPECT_TRUE(strips.SameRows(whole)) << "lines " << lines;
    }
    // With no destination the source is corrected in place; only bytes 0 to 2 are compared, since
    // byte 3 keeps the source's own value.
    for (int32_t lines : {0, 7}) {
        Picture inPlace = p;
        Krs krs(inPlace);
        ASSERT_EQ(krs.Store(result), UCF_OK);
        ASSERT_EQ(krs.facade->Execute(nullptr, 2, lines), UCF_OK);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                ASSERT_EQ(0, std::memcmp(inPlace.At(x, y), whole.At(x, y), 3))
                    << "in place, lines " << lines << " at " << x << "," << y;
    }
}

// Command 7 answers -1 until a result is held, then UsmHalfWidth of the held radius, following a
// stored radius of 30 rather than the analysed 12.
TEST(Krs, TheStripOverlapFollowsAHeldResultAndIsNoneWithout)
{
    // Asked directly, as a client driving the steps asks: the radius it is
    // derived from is written at the start of an analysis, but only an
    // ended analysis or a stored result holds it.
    Picture p = PhotoLike(120, 90);
    Krs krs(p);
    // The inner filter that the facade drives, reached through its context.
    UCFilter& filter = *krs.facade->GetContext()->filter;
    EXPECT_EQ(filter.Command(7, nullptr), -1) << "before any analysis";
    ASSERT_EQ(filter.Command(2, nullptr), UCF_OK);
    EXPECT_EQ(filter.Command(7, nullptr), -1) << "an analysis begun";
    ASSERT_EQ(krs.facade->Execute(nullptr, 1, 0), UCF_OK);
    std::vector<uint8_t> result;
    ASSERT_EQ(krs.Result(&result), UCF_OK);
    ASSERT_EQ(Read32(result.data(), kRadius), 12);
    EXPECT_EQ(filter.Command(7, nullptr), UsmHalfWidth(12));
    Write32(result.data(), kRadius, 30);
    ASSERT_EQ(krs.Store(result), UCF_OK);
    EXPECT_EQ(filter.Command(7, nullptr), UsmHalfWidth(30));
    // Without differing widths the check against radius 30 would prove nothing.
    ASSERT_NE(UsmHalfWidth(30), UsmHalfWidth(12));
    // The facade's buffers released under a held result.
    krs.facade->FreeResources();
    EXPECT_EQ(filter.Command(7, nullptr), -1) << "the result's buffer gone";
}

TEST(Krs, RefusesOtherFormatsBlocksAndApplyWithoutResult)
{
    // Each of these format and byte-per-pixel pairs is refused by Execute with UCF_ERR_FORMAT.
    for (auto [format, bpp] : {std::pair{1, 1}, std::pair{32, 2}, std::pair{64, 6}}) {
        Picture p(8, 8, format, bpp);
        Krs krs(p);
        EXPECT_EQ(krs.facade->Execute(nullptr, 3, 0), UCF_ERR_FORMAT) << format;
    }
    Picture p = PhotoLike(16, 16);
    // The third argument is the block size; 52 bytes and 0 bytes are both rejected at
    // construction.
    Krs shortBlock(p, nullptr, 52);
    EXPECT_EQ(shortBlock.facade->GetLastResult(), UCF_ERR_BADPARAM);
    Krs noBlock(p, nullptr, 0);
    EXPECT_EQ(noBlock.facade->GetLastResult(), UCF_ERR_BADPARAM);
    Krs krs(p);
    // An apply with neither an analysis nor a stored result is refused.
    EXPECT_EQ(krs.facade->Execute(nullptr, 2, 0), UCF_ERR_NOTANALYSED);
}

TEST(Krs, PresetRowsSetTheirSwitches)
{
    // For presets 0 to 11, the values that switch words 4 to 13 must hold after the preset step.
    const int32_t rows[12][10] = {
        {0, 0, 0, 0, 0, 9, 0, 0, 0, 0}, {3, 3, 3, 3, 3, 9, 0, 0, 0, 0}, {2, 4, 3, 2, 2, 9, 0, 0, 2, 0},
        {4, 2, 3, 4, 4, 9, 2, 2, 0, 0}, {3, 0, 1, 3, 2, 2, 0, 0, 0, 2}, {3, 1, 0, 3, 3, 2, 0, 0, 0, 0},
        {2, 4, 2, 4, 3, 9, 2, 0, 0, 0}, {4, 3, 2, 3, 5, 9, 0, 0, 0, 0}, {5, 3, 3, 4, 5, 9, 0, 0, 0, 0},
        {2, 5, 3, 3, 3, 9, 0, 0, 0, 0}, {3, 3, 3, 4, 4, 9, 0, 0, 0, 4}, {3, 4, 3, 3, 4, 9, 0, 0, 2, 0}};
    for (int32_t preset = 0; preset < 12; ++preset) {
        KrsSettings settings;
        SetKrsDefaults(&settings);
        settings.switches[1] = preset;
        // Rows with 9 at index 5 show that a preset leaves word 9 as it was; preset 4 sets it to
        // 2.
        settings.switches[9] = 9; // left alone where a row sets nothing
        KrsCorrection state;
        RunKrsPresetStep(&state, &settings);
        for (int32_t i = 0; i < 10; ++i)
            EXPECT_EQ(settings.switches[4 + i], rows[preset][i]) << "preset " << preset << " word " << 4 + i;
        // Only preset 10 sets the second factor at index 1, to 10.
        EXPECT_EQ(state.second[1], preset == 10 ? 10 : 0);
    }
}

TEST(Krs, SceneCodesSetTheirSwitchesTargetsAndFactors)
{
    // Switch word 1 at 255 keeps presets out, so only the scene code in word 3 acts; the state is
    // shared across calls, so each check reads it after that code's step.
    auto run = [](int32_t code, KrsCorrection* state) {
        KrsSettings s;
        SetKrsDefaults(&s);
        s.switches[1] = 255;
        s.switches[3] = code;
        RunKrsPresetStep(state, &s);
        return s;
    };
    KrsCorrection state;
    KrsSettings s = run(50, &state);
    EXPECT_EQ((std::vector<int32_t>(s.switches + 4, s.switches + 9)), (std::vector<int32_t>{2, 5, 3, 2, 2}));
    EXPECT_EQ(s.switches[12], 2);
    EXPECT_EQ(s.targets[16], 230);
    EXPECT_EQ(s.targets[27], 96);
    EXPECT_EQ(s.targets[28], 75);
    s = run(961, &state);
    EXPECT_EQ(s.switches[4], 30);
    // Code 961 gives the second point set three points ending at 255, while the first set keeps
    // its five.
    EXPECT_EQ(state.points[1].count, 3);
    EXPECT_EQ(state.points[1].y[2][0], 255);
    EXPECT_EQ(state.points[0].count, 5) << "the first set stays the identity";
    s = run(509, &state);
    EXPECT_EQ(s.switches[12], 255);
    EXPECT_EQ(state.cast[2][1], 10);
    EXPECT_EQ(state.cast[2][2], -5);
    s = run(501, &state);
    EXPECT_EQ(s.switches[0], 0);
    EXPECT_EQ(state.offsets[2], -25);
    s = run(505, &state);
    EXPECT_EQ(state.brightness, -15);
    s = run(12, &state);
    EXPECT_EQ(state.bumps[0], 20);
    EXPECT_EQ(state.bumps[1], -20);
}

// Switch words 13 and 14, set to 4, survive only under 255; presets 1 and 11 clear both to 0.
TEST(Krs, SwitchWord1Of255KeepsTheStoredRedAndSaturationCorrections)
{
    for (int32_t preset : {255, 1, 11}) {
        KrsSettings s;
        SetKrsDefaults(&s);
        s.switches[1] = preset;
        s.switches[13] = 4;
        s.switches[14] = 4;
        KrsCorrection state;
        RunKrsPresetStep(&state, &s);
        EXPECT_EQ(s.switches[13], preset == 255 ? 4 : 0) << preset;
        EXPECT_EQ(s.switches[14], preset == 255 ? 4 : 0) << preset;
    }
}

TEST(Krs, AfterHistogramsOnlyWhenAskedAndOneForAllChannelsInGreyMode)
{
    Picture p = PhotoLike(50, 40);
    std::vector<uint8_t> result;
    {
        Krs krs(p);
        ASSERT_EQ(krs.facade->Execute(nullptr, 1, 0), UCF_OK);
        ASSERT_EQ(krs.Result(&result), UCF_OK);
    }
    // A known pattern, byte i holding i × 7 truncated, e.g. byte 40 holds 280 − 256 = 24, so any
    // write shows.
    for (int32_t i = kAfter; i < kCeiling; ++i)
        result[i] = static_cast<uint8_t>(i * 7);
    {
        Picture q = p;
        Krs krs(q);
        ASSERT_EQ(krs.Store(result), UCF_OK);
        ASSERT_EQ(krs.facade->Execute(nullptr, 2, 0), UCF_OK);
        std::vector<uint8_t> after;
        ASSERT_EQ(krs.Result(&after), UCF_OK);
        for (int32_t i = kAfter; i < kCeiling; ++i)
            ASSERT_EQ(after[i], static_cast<uint8_t>(i * 7)) << "kept at " << i;
    }
    // Only when asked are the after-histograms written; with scene code 500, which the scene table
    // shows clearing switch word 0, channels 1 to 3 must equal channel 0.
    Write32(result.data(), kAfterRequest, 1);
    Write32(result.data(), kSwitches + 4 * 3, 500);
    Picture q = p;
    Krs krs(q);
    ASSERT_EQ(krs.Store(result), UCF_OK);
    ASSERT_EQ(krs.facade->Execute(nullptr, 2, 0), UCF_OK);
    std::vector<uint8_t> after;
    ASSERT_EQ(krs.Result(&after), UCF_OK);
    uint64_t total = 0;
    for (int32_t k = 1; k < 4; ++k)
        for (int32_t i = 0; i < 128; ++i) {
            const uint32_t v = ReadU32(after.data(), kAfter + 4 * (128 * k + i));
            ASSERT_EQ(v, ReadU32(after.data(), kAfter + 4 * i)) << "channel " << k << " level " << 2 * i;
            total += v;
        }
    // A nonzero total shows the histograms were written, not left at zero.
    EXPECT_GT(total, 0u);
}

// Every stored result, however odd, must end in UCF_OK or UCF_ERR_REFUSED.
TEST(Krs, HostileStoredResultsStayInBoundsAndEnd)
{
    Picture p = PhotoLike(23, 11);
    std::vector<std::vector<uint8_t>> results;
    // All-zero and all-0xFF results, then every word at the largest and then the smallest 32-bit
    // value.
    for (uint8_t fill : {0x00, 0xFF}) // all 0 and all -1
        results.emplace_back(kResultBytes, fill);
    for (int32_t word : {0x7FFFFFFF, static_cast<int32_t>(0x80000000)}) {
        std::vector<uint8_t> r(kResultBytes);
        for (int32_t i = 0; i + 4 <= kResultBytes; i += 4)
            Write32(r.data(), i, word);
        results.push_back(r);
    }
    // A fixed seed gives the same thousand results each run; even-numbered ones have the refusal
    // word cleared.
    std::mt19937 rng(2024);
    for (int32_t n = 0; n < 1000; ++n) {
        std::vector<uint8_t> r(kResultBytes);
        for (auto& b : r)
            b = static_cast<uint8_t>(rng());
        if (n % 2 == 0)
            Write32(r.data(), kRefusal, 0);
        results.push_back(r);
    }
    for (size_t i = 0; i < results.size(); ++i) {
        for (bool refused : {true, false}) {
            std::vector<uint8_t> r = results[i];
            if (!refused)
                Write32(r.data(), kRefusal, 0);
            Picture q = p;
            Krs krs(q);
            ASSERT_EQ(krs.Store(r), UCF_OK);
            // Every third result is applied in strips of 4 rows, the rest in one pass.
            const int32_t rc = krs.facade->Execute(nullptr, 2, i % 3 == 0 ? 4 : 0);
            ASSERT_TRUE(rc == UCF_OK || rc == UCF_ERR_REFUSED) << i << " gave " << rc;
            // The four fixed results run both with the refusal word as stored and cleared; random
            // ones run once, as generated.
            if (i >= 4 && refused)
                break; // random results try both only once the refusal word is cleared
        }
    }
}

} // namespace

namespace {

// BeginApply copies the stored sharpening words into the inner filters' block, limited as each row
// shows, and the ten memory-colour words unchanged.
TEST(Krs, BeginApplyHandsTheStoredSharpeningAndMemoryColoursToTheInnerFilters)
{
    Picture p = PhotoLike(40, 30);
    std::vector<uint8_t> result;
    {
        Krs krs(p);
        ASSERT_EQ(krs.facade->Execute(nullptr, 1, 0), UCF_OK);
        ASSERT_EQ(krs.Result(&result), UCF_OK);
    }
    const struct
    {
        int32_t radius, amount, threshold, variant;
        int32_t handed[4];
        int32_t overlap;
    } cases[] = {{7, 5, 3, 0, {7, 20, 3, 0}, 1},
                 {45, 0x7FFFFFFF, -9, 1, {30, 200, 0, 1}, 4},
                 {-3, 0, 40, 2, {0, 0, 30, 2}, 1}};
    for (const auto& c : cases) {
        std::vector<uint8_t> r = result;
        Write32(r.data(), kSwitches + 4 * 1, 255); // no preset
        Write32(r.data(), kSwitches + 4 * 8, 255); // keep the stored sharpening
        Write32(r.data(), kRadius, c.radius);
        Write32(r.data(), kAmount, c.amount);
        Write32(r.data(), kThreshold, c.threshold);
        Write32(r.data(), kVariant, c.variant);
        Write32(r.data(), kMemorySwitch, 1);
        // Values such as -5 and 260 are included to show that these words pass through unchanged.
        const int32_t memory[10] = {15, 25, -5, 180, 260, 10, 90, 20, 100, 7};
        for (int32_t i = 0; i < 10; ++i)
            Write32(r.data(), kMemoryParameters + 4 * i, memory[i]);
        Picture q = p;
        Krs krs(q);
        ASSERT_EQ(krs.Store(r), UCF_OK);
        // Started at -1 so that an overlap BeginApply never wrote cannot pass.
        int32_t overlap = -1, total = 0;
        ASSERT_EQ(krs.facade->BeginApply(&overlap, &total), UCF_OK);
        EXPECT_EQ(overlap, c.overlap) << c.radius;
        int32_t block[14];
        // The first fourteen words of the block the facade hands to its inner filters.
        std::memcpy(block, krs.facade->GetContext()->parameters.get(), sizeof(block));
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(block[i], c.handed[i]) << "radius " << c.radius << " word " << i;
        for (int32_t i = 0; i < 10; ++i)
            EXPECT_EQ(block[4 + i], memory[i]) << "memory-colour word " << 4 + i;
        EXPECT_EQ(krs.facade->EndApply(), UCF_OK);
    }
}

// Power target 100 leaves every base curve the identity, 0 gives 0 at level 0 and 255 above it,
// and 200 pulls the middle down while 255 stays put.
TEST(Krs, ThePowerTargetBendsTheBaseCurvesOnlyAwayFromAHundred)
{
    for (int32_t power : {100, 0, 200}) {
        KrsSettings s;
        SetKrsDefaults(&s);
        for (int32_t i = 4; i <= 14; ++i)
            s.switches[i] = 0; // every step left out
        s.targets[30] = power;
        KrsCorrection state;
        ASSERT_TRUE(DeriveKrsCorrection(&state, &s, 100, 100));
        for (int32_t k = 0; k < 4; ++k)
            for (int32_t v = 0; v < 256; ++v) {
                // -1 marks a power whose curves are checked only at the two points below.
                const int32_t want = power == 100 ? v : (power == 0 ? (v == 0 ? 0 : 255) : -1);
                if (want >= 0) {
                    ASSERT_EQ(state.base[k][v], want) << "power " << power << " curve " << k << " at " << v;
                }
            }
        if (power == 200) {
            EXPECT_LT(state.base[1][128], 70);
            EXPECT_EQ(state.base[1][255], 255);
        }
    }
}

// Pictures of at least 1000 pixels both ways are sampled every other row and column.
TEST(Krs, LargePicturesAreSampledOnACoarserGrid)
{
    // Rows 1, 3, … 1001 and columns 1, 3, … 1099 are sampled, 501 × 550 = 275550 pixels before
    // luminance 0 and 255 are dropped.
    Picture p = PhotoLike(1100, 1003);
    Krs krs(p);
    ASSERT_EQ(krs.facade->Execute(nullptr, 1, 0), UCF_OK);
    std::vector<uint8_t> r;
    ASSERT_EQ(krs.Result(&r), UCF_OK);
    uint32_t luminance[256] = {};
    uint32_t n = 0;
    // y < 1002 leaves out row 1002, the last.
    for (int32_t y = 1; y < 1002; y += 2) // rows 2, 4, ... counted from 1; the last row is skipped
        for (int32_t x = 1; x < 1100; x += 2) {
            const uint8_t* px = p.At(x, y);
            const int32_t lum = (38 * px[2] + 76 * px[1] + 14 * px[0]) >> 7;
            if (lum > 0 && lum < 255)
                ++n, ++luminance[lum];
        }
    EXPECT_EQ(ReadU32(r.data(), kCount), n);
    for (int32_t v = 0; v < 256; ++v)
        ASSERT_EQ(ReadU32(r.data(), kHistograms + 4 * v), luminance[v]) << v;
}

} // namespace

namespace {

// A destination that differs in width, height or both is refused with UCF_ERR_GEOMETRY, and no
// byte of it changes.
TEST(Krs, ADestinationOfAnotherSizeIsRefusedBeforeWriting)
{
    Picture p = PhotoLike(10, 10);
    std::vector<uint8_t> result;
    {
        // A result analysed from a larger picture is applied to the 10×10 source.
        Picture wide = PhotoLike(90, 70); // enough levels for a result
        Krs krs(wide);
        ASSERT_EQ(krs.facade->Execute(nullptr, 1, 0), UCF_OK);
        ASSERT_EQ(krs.Result(&result), UCF_OK);
    }
    for (auto [w, h] : {std::pair{5, 5}, std::pair{10, 5}, std::pair{11, 10}}) {
        Picture dst(w, h);
        dst.Fill(0x42);
        const Picture before = dst;
        Krs krs(p, &dst);
        ASSERT_EQ(krs.Store(result), UCF_OK);
        EXPECT_EQ(krs.facade->Execute(nullptr, 2, 0), UCF_ERR_GEOMETRY) << w << "x" << h;
        EXPECT_TRUE(dst.SameRows(before));
    }
}

} // namespace

namespace {

// What each scene code sets: switch words (S), targets (T), colour-balance
// bumps (B), offsets (O), contrast (C), brightness (L), second-adjustment
// factors (A), sharpening amount (M).
struct SceneEffect
{
    char kind;
    int32_t index;
    int64_t value;
};

TEST(Krs, SceneCodeTable)
{
    // Each scene code with the values its step must leave; code 999 must leave switch word 0 at 1
    // and contrast and brightness at 0.
    const struct
    {
        int32_t code;
        std::vector<SceneEffect> effects;
    } codes[] = {
        {1, {{'S', 12, 2}, {'T', 16, 230}, {'T', 17, 172}, {'T', 18, 172}}},
        {2, {{'S', 12, 4}, {'T', 16, 243}, {'T', 17, 222}, {'T', 18, 218}}},
        {3, {{'S', 10, 2}, {'T', 8, 0}, {'T', 9, 192}, {'T', 10, 20}}},
        {4, {{'S', 11, 2}, {'T', 12, 0}, {'T', 13, 32}, {'T', 14, 128}}},
        {5, {{'S', 13, 2}}},
        {6, {{'S', 13, 4}, {'T', 20, 192}, {'T', 21, 0}, {'T', 22, 4}}},
        {7, {{'B', 0, 0}, {'B', 1, -4}, {'B', 2, 0}}},
        {8, {{'B', 2, 10}}},
        {9, {{'B', 0, 10}, {'B', 2, -30}}},
        {10, {{'B', 0, 30}, {'B', 2, -10}}},
        {11, {{'B', 0, -10}, {'B', 2, 30}}},
        {51,
         {{'S', 4, 2}, {'S', 6, 3}, {'S', 7, 2}, {'S', 8, 2}, {'S', 12, 2}, {'T', 16, 230}, {'B', 2, 10}}},
        {52, {{'S', 4, 2}, {'S', 12, 2}, {'T', 18, 172}, {'B', 0, 10}, {'B', 2, 0}}},
        {53, {{'S', 4, 2}, {'S', 8, 4}, {'T', 4, 115}, {'T', 5, -5}, {'T', 27, 96}, {'T', 28, 200}}},
        {54, {{'S', 4, 1}, {'S', 8, 2}, {'T', 4, 128}, {'T', 5, -10}, {'T', 28, 75}}},
        {500, {{'S', 0, 0}}},
        {502, {{'C', 0, 16}}},
        {503, {{'L', 0, 15}}},
        {504, {{'L', 0, 30}}},
        {506, {{'L', 0, -30}}},
        {507, {{'A', 0, 20}, {'A', 1, 20}, {'A', 2, 20}, {'A', 3, 20}}},
        {508, {{'M', 0, 30}}},
        {520, {{'T', 27, 160}, {'T', 28, 200}}},
        {521, {{'T', 4, 128}}},
        {522, {{'T', 4, 115}}},
        {523, {{'T', 4, 90}}},
        {524, {{'T', 4, 77}}},
        {525, {{'T', 4, 90}, {'T', 5, 5}, {'T', 6, 4}, {'T', 27, 160}, {'T', 28, 200}}},
        {526, {{'T', 4, 115}, {'T', 5, -5}, {'T', 6, 4}, {'T', 27, 96}, {'T', 28, 75}}},
        {999, {{'S', 0, 1}, {'C', 0, 0}, {'L', 0, 0}}}, // not a code: nothing
    };
    for (const auto& c : codes) {
        KrsSettings s;
        SetKrsDefaults(&s);
        s.switches[1] = 255; // no preset, so only the code acts
        // With words 4 to 14 at 255, a value a code sets differs from what was already there.
        for (int32_t i = 4; i <= 14; ++i)
            s.switches[i] = 255; // and nothing is cleared
        s.switches[3] = c.code;
        KrsCorrection state;
        RunKrsPresetStep(&state, &s);
        for (const SceneEffect& e : c.effects) {
            // Widened to 64 bits so that every kind of value compares against the table alike.
            int64_t got = 0;
            switch (e.kind) {
            case 'S':
                got = s.switches[e.index];
                break;
            case 'T':
                got = s.targets[e.index];
                break;
            case 'B':
                got = state.bumps[e.index];
                break;
            case 'O':
                got = state.offsets[e.index];
                break;
            case 'C':
                got = state.contrast;
                break;
            case 'L':
                got = state.brightness;
                break;
            case 'A':
                got = state.second[e.index];
                break;
            // Any other letter, here 'M', reads the sharpening amount.
            default:
                got = state.amount;
                break;
            }
            EXPECT_EQ(got, e.value) << "code " << c.code << " " << e.kind << e.index;
        }
    }
}

} // namespace
