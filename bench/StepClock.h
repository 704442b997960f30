#pragma once
// Sums the time of each named step (services/StepTrace) of the runs of one
// operation while installed, and prints them per run in the order first seen.
// The step "done" ends the last one. The time is the thread's processor time,
// as the benchmarks' CPU column: a busy machine stretches the wall clock.

#include "services/StepTrace.h"

#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace BenchSteps {

class TStepClock final : public Services::IStepSink
{
public:
    // The calling thread's processor time.
    struct TClock
    {
        using duration = std::chrono::nanoseconds;
        using time_point = std::chrono::time_point<TClock, duration>;
        static time_point now()
        {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return time_point(duration(qint64(t.tv_sec) * 1000000000 + t.tv_nsec));
        }
    };

    TStepClock() { Services::SetStepSink(this); }
    ~TStepClock() override { Services::SetStepSink(nullptr); }
    TStepClock(const TStepClock&) = delete;
    TStepClock& operator=(const TStepClock&) = delete;

    void step(const char* name) override
    {
        const TClock::time_point now = TClock::now();
        if (FCurrent)
            FCurrent->second += now - FStart;
        FCurrent = nullptr;
        if (std::strcmp(name, "done") != 0) {
            auto found = std::find_if(FTotals.begin(), FTotals.end(), [name](const auto& t) { return t.first == name; });
            if (found == FTotals.end())
                found = FTotals.insert(FTotals.end(), {std::string(name), TClock::duration()});
            FCurrent = &*found;
        }
        FStart = now;
    }
    void Print(const std::string& label, int runs) const
    {
        std::fprintf(stderr, "%s, per run:", label.c_str());
        for (const auto& [name, total] : FTotals)
            std::fprintf(stderr, " %s %.1f ms", name.c_str(),
                         std::chrono::duration<double, std::milli>(total).count() / std::max(runs, 1));
        std::fprintf(stderr, "\n");
    }

private:
    std::vector<std::pair<std::string, TClock::duration>> FTotals;   // few steps: a list keeps their order
    std::pair<std::string, TClock::duration>* FCurrent = nullptr;
    TClock::time_point FStart;
};

// Takes our own flag (such as "--steps") out of the arguments before the
// benchmark library sees the rest; true when it was given.
inline bool TakeFlag(int& argc, char** argv, const char* flag)
{
    bool given = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0)
            given = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return given;
}

} // namespace BenchSteps
