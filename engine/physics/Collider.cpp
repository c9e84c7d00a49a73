#include "engine/physics/Collider.h"  // registers the collider tables
