#pragma once
// One install point of a host service: the host (or a test) installs its own
// implementation; until then, and after SetX(nullptr), a headless default serves.
// Installed services are not owned: the installer keeps them alive.

template <class Interface>
class TSeam
{
public:
    explicit TSeam(Interface* fallback) : FDefault(fallback) {}
    Interface* Get() const { return FCurrent ? FCurrent : FDefault; }
    void Set(Interface* service) { FCurrent = service; }

private:
    Interface* FDefault;
    Interface* FCurrent = nullptr;
};
