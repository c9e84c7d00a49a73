/*
 * Turns a fixed pool of voice slots into one stereo buffer per callback. The game side claims a
 * slot with Acquire, refreshes it with Set and gives it back with Release, leaving the cursors
 * alone. Mix compares each slot with its cursor, starts, corrects or fades that cursor, and has
 * Render add the samples to the buffer. Slots and cursors share one mutex, which Mix holds for the
 * whole buffer, so once Forget returns no callback is still reading those samples.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Volume changes and stops glide over this many frames (about 6 ms) instead
// of clicking.
constexpr float kGainStep = 1.0f / 256;
// A cursor this far behind the game's position (device stall, starved
// callback) jumps to it rather than playing on late.
constexpr double kCatchUpSeconds = 0.2;
}  // namespace

Mixer::Mixer(int sampleRate) : rate_(sampleRate > 0 ? sampleRate : 44100) {}

Mixer& Mixer::Get() {
    static Mixer* mixer = new Mixer(44100);
    return *mixer;
}

int Mixer::Acquire() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Round robin, and a slot still fading out only when nothing else is
    // free, so the fade is not cut short.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < kVoices; ++k) {
            const int i = (nextSlot_ + k) % kVoices;
            if (slots_[i].used || (pass == 0 && cursors_[i].live)) continue;
            slots_[i].used = true;
            slots_[i].v = Voice{};
            // A new owner may bring the same clip and generation as the last one; the changed
            // count still makes Mix start afresh.
            ++slots_[i].occupant;
            nextSlot_ = (i + 1) % kVoices;
            return i;
        }
    }
    return -1;
}

void Mixer::Set(int voice, const Voice& v) {
    if (voice < 0 || voice >= kVoices) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (slots_[voice].used) slots_[voice].v = v;
}

void Mixer::Release(int voice) {
    if (voice < 0 || voice >= kVoices) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // The cursor has its own copy of the sample pointer and fades out from it, so the samples must
    // stay readable until the fade ends or Forget is called.
    slots_[voice].used = false;
}

void Mixer::Forget(const float* samples) {
    if (!samples) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < kVoices; ++i) {
        // The slot stays with its owner, which stops on its next frame.
        if (slots_[i].v.samples == samples) {
            slots_[i].v.samples = nullptr;
            slots_[i].v.frames = 0;
        }
        if (cursors_[i].samples == samples) {
            cursors_[i].samples = nullptr;
            cursors_[i].frames = 0;
            cursors_[i].live = false;
        }
    }
}

void Mixer::SetMasterVolume(float volume) { master_.store(std::max(0.0f, volume), std::memory_order_relaxed); }

int Mixer::busyVoices() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const Slot& s : slots_) n += s.used ? 1 : 0;
    return n;
}

void Mixer::Mix(float* out, size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::fill(out, out + frames * kChannels, 0.0f);
    for (int i = 0; i < kVoices; ++i) {
        const Slot& s = slots_[i];
        Cursor& c = cursors_[i];
        float target = 0;
        if (s.used) {
            const Voice& v = s.v;
            const bool fresh = !c.live || c.occupant != s.occupant || c.generation != v.generation ||
                               c.samples != v.samples;
            if (fresh) {
                c.samples = v.samples;
                c.frames = v.samples ? v.frames : 0;
                c.channels = v.channels == 2 ? 2 : 1;
                c.pos = std::max(0.0, v.start) * v.sampleRate;
                c.occupant = s.occupant;
                c.generation = v.generation;
                // With no samples yet, as between Acquire and the first Set, the cursor stays dead
                // and is tested as fresh again in the next callback.
                c.live = c.frames > 0;
                c.finished = c.pos >= double(c.frames);
                c.gain = v.volume;   // starts at its level: no fade-in over the attack
            } else if (!c.finished) {
                double behind = v.position * v.sampleRate - c.pos;
                if (v.loop && c.frames > 0) {
                    const double n = double(c.frames);
                    // Takes the shorter way round the loop: with 1000 frames, the game at 10 and
                    // the cursor at 990, -980 becomes 20 frames behind.
                    behind = std::fmod(behind, n);
                    if (behind > n / 2) behind -= n;
                    if (behind < -n / 2) behind += n;
                }
                // A cursor that is ahead is not pulled back. At an output rate of 44100 the lag
                // must exceed 8820 frames.
                if (behind > kCatchUpSeconds * rate_) c.pos += behind;
                if (v.loop && c.frames > 0) c.pos = std::fmod(c.pos, double(c.frames));
                if (c.pos >= double(c.frames)) c.finished = true;
            }
            c.step = std::max(0.0f, v.pitch) * double(v.sampleRate) / rate_;
            c.loop = v.loop;
            target = v.volume;
        }
        if (!c.live) continue;
        Render(c, target, out, frames);
        // A finished voice whose slot is still held stays live; otherwise the next callback would
        // take it as fresh and play it again.
        if (!s.used && (c.gain <= 0 || c.finished)) c.live = false;
    }
    const float master = masterVolume();
    for (size_t k = 0; k < frames * kChannels; ++k) out[k] = std::clamp(out[k] * master, -1.0f, 1.0f);
    mixed_.fetch_add(frames, std::memory_order_release);
}

void Mixer::Render(Cursor& c, float target, float* out, size_t frames) {
    const float* x = c.samples;
    const size_t n = c.frames;
    const int ch = c.channels;
    for (size_t f = 0; f < frames; ++f) {
        if (c.finished) return;
        if (c.gain != target) c.gain += std::clamp(target - c.gain, -kGainStep, kGainStep);
        // A silent voice stops advancing here; if its volume rises later, the catch-up in Mix
        // closes a large gap.
        if (target <= 0 && c.gain <= 0) return;
        const size_t i0 = static_cast<size_t>(c.pos);
        const float frac = static_cast<float>(c.pos - double(i0));
        size_t i1 = i0 + 1;
        const bool past = i1 >= n;
        // The last frame of a loop blends into its first, that of a one-shot into silence.
        if (past) i1 = 0;
        for (int k = 0; k < kChannels; ++k) {
            const int src = ch == 2 ? k : 0;
            const float a = x[i0 * ch + src];
            const float b = past && !c.loop ? 0.0f : x[i1 * ch + src];
            out[f * kChannels + k] += (a + (b - a) * frac) * c.gain;
        }
        c.pos += c.step;
        if (c.pos >= double(n)) {
            // The remainder keeps the overshoot: 100.5 in a loop of 100 frames goes on at 0.5, so
            // the pitch stays even across the seam.
            if (c.loop) c.pos = std::fmod(c.pos, double(n));
            else c.finished = true;
        }
    }
}

}  // namespace eng
