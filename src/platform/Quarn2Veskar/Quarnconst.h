#pragma once
// Constants of the budget client shared by several windows.

#include <QtGlobal>
#include <array>

namespace Quarnconst {

// The document classes for which entering an expenditure obligation can be
// controlled per budget line; bit i of a line's DIRECTION_CONTROL is entry i.
extern const std::array<qint64, 28> DirectionClasses;

} // namespace Quarnconst
