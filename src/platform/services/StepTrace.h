#pragma once
// Named steps of a long operation, for a benchmark that wants to see where the
// time of it goes (the lines grid's load marks its refetch, fill, copy, index,
// merge and rebuild). The operation marks the start of each step; nothing
// happens unless a sink is installed, and the sink is not owned.

namespace Services {

class IStepSink
{
public:
    virtual ~IStepSink() = default;
    // The step named step starts now; the one before it has ended.
    virtual void step(const char* step) = 0;
};

IStepSink* StepSink();
void SetStepSink(IStepSink* sink);

inline void MarkStep(const char* step)
{
    if (IStepSink* sink = StepSink())
        sink->step(step);
}

} // namespace Services
