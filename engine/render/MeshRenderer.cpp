#include "engine/render/MeshRenderer.h"  // registers the renderer tables
