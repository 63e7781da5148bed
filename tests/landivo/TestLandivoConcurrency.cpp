// Lookups from many threads at once, while the table is being reloaded.
#include "LandivoTestSupport.h"

#include "landivo/Landivo.h"
#include "landivo/LandivoTable.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

TEST(LandivoConcurrency, ManyThreadsLookUpWhileTheTableIsReloaded)
{
    Sandbox sandbox;
    // A fixed seed gives the same rows on each run.
    std::mt19937 random(7);
    const char* codes[] = {"US", "DE", "AU", "JP", "RS", "BR", "FR"};
    std::string csv;
    uint64_t next = 0;
    // One step moves forward by at most 0xFFFFF + 1 + 0xFFF = 0x100FFF, so stopping 0x200000 early
    // keeps each row within 32 bits.
    while (next < 0xFFFFFFFFull - 0x200000) {
        uint64_t last = next + random() % 0x100000;
        csv += std::to_string(next) + "," + std::to_string(last) + "," + codes[random() % 7] + "\n";
        next = last + 1 + random() % 0x1000;
    }
    WriteWholeFile(sandbox.ExeDir() + "/" LANDIVO_CSV_NAME, csv);
    ASSERT_TRUE(LDV_SetPath(sandbox.ExeDir().c_str()));
    ASSERT_EQ(fnConvertDatabase(), LANDIVO_CONVERTED);
    ASSERT_GT(fnLandivoInit(), 1000u);

    std::string error;
    // Built in memory from the same text and left alone by the reloads. Since the data never
    // changes, a worker must get the same answer before, during and after a reload.
    std::unique_ptr<LandivoTable> reference = LandivoTable::Load(ConvertCountryCsv(csv), error);
    ASSERT_TRUE(reference) << error;

    std::atomic<bool> stop{false};
    std::atomic<int> mismatches{0};
    std::atomic<long> lookups{0};
    auto worker = [&](unsigned seed) {
        // The generator is not safe to share between threads, so each worker owns one with its own
        // seed, 100 to 107.
        std::mt19937 own(seed);
        char scratch[60];
        char code[4];
        while (!stop.load()) {
            for (int i = 0; i < 2000; ++i) {
                uint32_t ip = static_cast<uint32_t>(own());
                uint32_t index = 0;
                // The name is read after the call returns, so it has to stay valid even when
                // another thread reloads the table in between.
                const char* name = fnLandivo2(ip, &index, scratch, code);
                LandivoMatch expected = reference->Lookup(ip);
                if (std::strcmp(name, expected.country->szName) != 0 ||
                    std::strcmp(code, expected.country->szCode) != 0 || index != expected.country->nFlagIndex)
                    mismatches.fetch_add(1);
            }
            lookups.fetch_add(2000);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 8; ++t)
        threads.emplace_back(worker, 100 + t);
    for (int reload = 0; reload < 10; ++reload)
        EXPECT_GT(fnLandivoInit(), 1000u);
    // The reloads may finish before the workers have done much, so the test goes on until 100
    // batches of 2000 are complete.
    while (lookups.load() < 200000)
        std::this_thread::yield();
    // The workers use locals of this function by reference and must be joined before it returns.
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
