#pragma once
// What the module asks of its surroundings: the program folder, the visual theme
// and the operating system's major version.

#include <QString>

class IEnvironment
{
public:
    virtual ~IEnvironment() = default;
    // The folder of the program (ExtractFilePath(ParamStr(0))), ending with a separator.
    virtual QString programFolder() const = 0;
    virtual bool themesEnabled() const = 0;
    virtual int osMajorVersion() const = 0;
    // Windows' GetNearestColor: identity unless a host maps colours.
    virtual int nearestColor(int color) const { return color; }
};

namespace Services {
// Default: the application's folder, themes on, major version 6.
IEnvironment* Environment();
void SetEnvironment(IEnvironment* environment);
}
