#pragma once
// Icons of the program by resource id (icon 128: the program's icon).

#include <QIcon>

namespace editusr {

// The icon of a resource id; a null icon for an id the program does not have.
QIcon LoadIconResource(int id);

}  // namespace editusr
