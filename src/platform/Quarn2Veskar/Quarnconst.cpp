#include "Quarn2Veskar/Quarnconst.h"

namespace Quarnconst {

// The order is the bit layout the server stores: keep it.
const std::array<qint64, 28> DirectionClasses = {
    11,  48,  14,  15,  105, 107, 127, 128, 20, 21, 22, 23, 30, 31,
    32,  33,  40,  41,  50,  51,  60,  62,  70, 71, 80, 81, 90, 91,
};

} // namespace Quarnconst
