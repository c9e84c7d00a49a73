// The headless backend: the same culling, batching and statistics as the GL
// one (engine/render/RenderQueue.h), without drawing anything.
#include "engine/render/RenderQueue.h"

namespace eng {

namespace {
class NullRenderer final : public render::QueuedRenderer {
public:
    NullRenderer() : QueuedRenderer(false) {}
    bool ReadPixels(int, int, std::vector<unsigned char>&) override { return false; }
};
}  // namespace

std::unique_ptr<Renderer> Renderer::CreateNull() { return std::make_unique<NullRenderer>(); }

}  // namespace eng
