/*
 * Turns a JSON object of parameters into audio samples, for short effects (tone, noise, chord) and
 * for looping music. Render picks the recipe and wraps the JSON in a Params, which checks types
 * and ranges and throws ContentError with the path of the bad key. A recipe reads its keys first,
 * then calls Done to reject the ones it did not read, and then renders. Effects pass through
 * RenderLayered, which calls itself by way of RenderNested to mix in layers; music uses the same
 * path for its drum sounds and AddNote for its notes.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <sstream>
#include <utility>
#include <nlohmann/json.hpp>

namespace eng::synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxEffectSeconds = 20;    // a longer effect is a mistake in the file
constexpr double kMaxMusicSeconds = 180;
constexpr double kNyquistMargin = 0.45;     // filters and oscillators stay below this share of the rate

std::string Describe(const Json& j) {
    std::string s = j.dump();
    // A longer text is cut to 45 characters plus three dots, so the result has at most 48.
    return s.size() > 48 ? s.substr(0, 45) + "..." : s;
}

std::string Num(double x) {
    std::ostringstream o;
    // The stream prints short forms such as 0.35, where std::to_string would give 0.350000.
    o << x;
    return o.str();
}

// One params object. Every key a recipe reads is remembered, so that a key
// nobody reads (a typo, a parameter of another recipe) is an error instead
// of a silently different sound.
class Params {
public:
    // The JSON and `where` are kept by reference and must outlive this object. The path is stored
    // as a copy because callers build it on the fly.
    Params(const Json& j, std::string path, const std::string& where, std::string what)
        : j_(j), path_(std::move(path)), where_(where), what_(std::move(what)) {
        if (!j_.is_object()) Fail("", "expected an object, got " + Describe(j_));
    }

    // Being noreturn, it can end a function that has a result, as in Choice. The message reads
    // where, then path and key, then the reason; an empty key blames the object itself.
    [[noreturn]] void Fail(std::string_view key, const std::string& msg) const {
        throw ContentError(where_ + ": " + Path(key) + ": " + msg);
    }
    std::string Path(std::string_view key) const { return key.empty() ? path_ : path_ + "." + std::string(key); }
    const std::string& where() const { return where_; }

    const Json* Find(const char* key) {
        // Recorded before the lookup, so a parameter that is absent still appears among the known
        // ones in the message from Done.
        known_.push_back(key);
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }
    // Does not record the key: asking whether it is there does not count as reading it, and Done
    // still reports it.
    bool Has(const char* key) const { return j_.contains(key); }

    double Number(const char* key, double def, double lo, double hi) {
        const Json* v = Find(key);
        // The default is not checked against the range. ReadFilters relies on this: its default 0
        // lies below the lowest allowed cut-off and means no filter.
        if (!v) return def;
        if (!v->is_number()) Fail(key, "expected a number, got " + Describe(*v));
        double x = v->get<double>();
        // Written as a negated test so that NaN, which fails both comparisons, is refused too.
        if (!(x >= lo && x <= hi)) Fail(key, Num(x) + " is out of range [" + Num(lo) + ", " + Num(hi) + "]");
        return x;
    }
    int Integer(const char* key, int def, int lo, int hi) {
        const Json* v = Find(key);
        if (!v) return def;
        // A number written as 4.0 is a floating-point value to the JSON library and is refused
        // here.
        if (!v->is_number_integer()) Fail(key, "expected a whole number, got " + Describe(*v));
        // Read into a wide type so that a value too big for int is caught by the range test
        // instead of being cut down first.
        long long x = v->get<long long>();
        if (x < lo || x > hi) Fail(key, Num(double(x)) + " is out of range [" + Num(lo) + ", " + Num(hi) + "]");
        return static_cast<int>(x);
    }
    // Hertz, or a note name ("A4").
    double Frequency(const char* key, double def) {
        const Json* v = Find(key);
        if (!v) return def;
        return FrequencyOf(*v, key);
    }
    // Takes the value itself, not a key to look up, so that RenderChord can check the elements of
    // a list; `key` serves just for the message.
    double FrequencyOf(const Json& v, std::string_view key) const {
        double hz = 0;
        if (v.is_number()) {
            hz = v.get<double>();
        } else if (!v.is_string() || !NoteFrequency(v.get<std::string>(), &hz)) {
            Fail(key, "expected a frequency in Hz or a note name like \"A4\", got " + Describe(v));
        }
        const double top = kNyquistMargin * kSampleRate;
        // The lower bound of 1 Hz also keeps zero and negative values out of the ratio and the
        // power that a sweep computes.
        if (!(hz >= 1 && hz <= top)) Fail(key, Num(hz) + " Hz is out of range [1, " + Num(top) + "]");
        return hz;
    }
    std::string Choice(const char* key, const char* def, std::initializer_list<const char*> options) {
        const Json* v = Find(key);
        // The default need not be one of the options: RenderNested passes an empty one to find out
        // that the key is missing.
        if (!v) return def;
        std::string list;
        for (const char* o : options) {
            if (v->is_string() && v->get<std::string>() == o) return o;
            // The list grows during the search, so when nothing matches it names all the options
            // for the message.
            list += std::string(list.empty() ? "" : ", ") + o;
        }
        Fail(key, "expected one of " + list + ", got " + Describe(*v));
    }
    std::string Text(const char* key, const char* def) {
        const Json* v = Find(key);
        if (!v) return def;
        if (!v->is_string()) Fail(key, "expected a text, got " + Describe(*v));
        return v->get<std::string>();
    }
    const Json* Array(const char* key, bool required) {
        const Json* v = Find(key);
        if (!v) {
            if (required) Fail(key, "missing (" + what_ + " needs it)");
            return nullptr;
        }
        // An empty list is an error even when the key is optional; to have no layers, leave the
        // key out.
        if (!v->is_array() || v->empty()) Fail(key, "expected a non-empty list, got " + Describe(*v));
        return v;
    }

    // Call after reading: any key left over is unknown to the recipe.
    void Done() const {
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            if (std::find(known_.begin(), known_.end(), it.key()) != known_.end()) continue;
            // Find can record one key several times, so names already listed are skipped.
            std::vector<std::string> seen;
            std::string list;
            for (const std::string& k : known_) {
                if (std::find(seen.begin(), seen.end(), k) != seen.end()) continue;
                seen.push_back(k);
                list += (list.empty() ? "" : ", ") + k;
            }
            Fail(it.key(), "unknown parameter for " + what_ + " (known: " + list + ")");
        }
    }

private:
    const Json& j_;
    std::string path_;
    const std::string& where_;
    std::string what_;
    std::vector<std::string> known_;
};

// ---- building blocks ------------------------------------------------------

enum class Wave { sine, square, saw, triangle };

Wave ReadWave(Params& p, const char* def) {
    std::string w = p.Choice("wave", def, {"sine", "square", "saw", "triangle"});
    if (w == "square") return Wave::square;
    if (w == "saw") return Wave::saw;
    if (w == "triangle") return Wave::triangle;
    // Choice has refused other words by now, so what is left is the sine.
    return Wave::sine;
}

// Smooths the jumps of square and saw waves: the naive shapes alias badly
// at the pitches effects use.
double PolyBlep(double t, double dt) {
    // `t` is the phase since the jump and `dt` the phase per sample, so the correction touches one
    // sample on each side. At t = 0 it returns -1: the saw's -1 becomes 0, the middle of its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        // The sample before the jump: `t` now runs from -1 to 0 and the result from 0 up to 1,
        // meeting the other branch at the jump.
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

struct Oscillator {
    // Carried from sample to sample, so the frequency can change at each call without a break in
    // the wave.
    double phase = 0;   // [0, 1)
    double Next(Wave wave, double duty, double hz) {
        const double dt = hz / kSampleRate;
        double v = 0;
        switch (wave) {
            case Wave::sine: v = std::sin(2 * kPi * phase); break;
            case Wave::saw: v = 2 * phase - 1 - PolyBlep(phase, dt); break;
            case Wave::square: {
                // The phase counted from the falling edge, which needs its own correction with the
                // opposite sign. With a duty of 0.25, phase 0.25 gives 1, wrapped to 0: the edge
                // itself.
                double t2 = phase + 1 - duty;
                if (t2 >= 1) t2 -= 1;
                v = (phase < duty ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(t2, dt);
                break;
            }
            case Wave::triangle: {
                // The quarter turn makes the wave start at 0 and rise: phase 0 gives 1 - 4 * 0.25
                // = 0, and phase 0.25 gives the peak, 1. A triangle has corners but no jumps, so
                // it goes without PolyBlep.
                double t = phase + 0.25;
                if (t >= 1) t -= 1;
                v = 1 - 4 * std::fabs(t - 0.5);
                break;
            }
        }
        phase += dt;
        if (phase >= 1) phase -= std::floor(phase);
        return v;
    }
};

// Attack to full level, decay to the sustain level, held while the note is
// held (for an effect: `hold` seconds), then released to silence. `curve`
// bends decay and release: 1 is a straight line, higher falls faster first.
struct Envelope {
    // Times are in seconds; sustain is a level from 0 to 1, and curve is an exponent.
    double attack = 0, decay = 0, sustain = 0, hold = 0, release = 0, curve = 1;

    // How long an effect is held, passed to At as `gateTime`. Music leaves hold at 0 and works out
    // its own time from the note's length.
    double gate() const { return attack + decay + hold; }
    double duration() const { return gate() + release; }

    // `u` falls from 1 to 0 over a stage. Halfway through, a curve of 2 gives 0.25 where a
    // straight line gives 0.5.
    double Bend(double u) const { return curve == 1 ? u : std::pow(u, curve); }
    double Held(double t) const {
        // With a zero attack or decay the test fails for any `t` from 0 up, so there is no
        // division by zero.
        if (t < attack) return t / attack;
        t -= attack;
        if (t < decay) return sustain + (1 - sustain) * Bend(1 - t / decay);
        return sustain;
    }
    // The level `t` seconds after the start of a note held for `gateTime`.
    double At(double t, double gateTime) const {
        if (t < 0) return 0;
        if (t < gateTime) return Held(t);
        if (release <= 0) return 0;
        const double u = (t - gateTime) / release;
        // The release starts from the level reached at the gate, not from the sustain level. With
        // an attack of 0.1 s and a gate of 0.05 s it falls from 0.5, without a jump.
        return u >= 1 ? 0 : Held(gateTime) * Bend(1 - u);
    }
};

Envelope ReadEnvelope(Params& p, bool effect, double defaultSustain) {
    Envelope e;
    e.attack = p.Number("attack", 0, 0, 10);
    e.decay = p.Number("decay", 0, 0, 10);
    e.sustain = p.Number("sustain", defaultSustain, 0, 1);
    // Read for effects alone, so a "hold" on a music track is reported as unknown.
    if (effect) e.hold = p.Number("hold", 0, 0, 10);
    e.release = p.Number("release", 0, 0, 10);
    e.curve = p.Number("curve", 1, 0.1, 10);
    return e;
}

// Once every key is read and known (a misspelt "decay" is reported as that,
// not as an empty envelope).
void CheckEffect(Params& p, const Envelope& e) {
    // RenderLayered reads the layers after the recipe has finished, so the key must be marked as
    // known before Done runs here.
    p.Find("layers");
    p.Done();
    if (e.sustain == 0 && (e.hold > 0 || e.release > 0))
        p.Fail("sustain", "is 0, so hold and release would be silent: give a sustain level above 0");
    if (e.duration() <= 0) p.Fail("", "the envelope has no length: give attack, decay, hold or release");
}

// The topology-preserving state-variable filter: stable for any cutoff,
// also while the cutoff sweeps.
enum class FilterMode { low, high, band };

struct Svf {
    // The filter's memory. Set changes the coefficients and leaves this alone, so the cutoff can
    // move on each sample without a click.
    double ic1 = 0, ic2 = 0;
    double a1 = 0, a2 = 0, a3 = 0, k = 1;

    void Set(double hz, double q) {
        // The tangent below grows without limit as the cutoff nears half the sample rate; the
        // clamp keeps it finite.
        hz = std::clamp(hz, 10.0, kNyquistMargin * kSampleRate);
        const double g = std::tan(kPi * hz / kSampleRate);
        // The damping: a higher q means less of it and a sharper peak at the cutoff. `q` must not
        // be 0.
        k = 1 / q;
        a1 = 1 / (1 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    double Process(double x, FilterMode mode) {
        // `v1` is the band-pass signal before scaling and `v2` the low-pass; the high-pass is what
        // remains of the input once both are taken away.
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        switch (mode) {
            case FilterMode::low: return v2;
            case FilterMode::high: return x - k * v1 - v2;
            case FilterMode::band: return k * v1;   // unity gain at the centre
        }
        return v2;
    }
};

// Fixed low- and high-pass cut-offs (0: none) of a whole sound or track.
struct Filters {
    double lowpass = 0, highpass = 0;
};

Filters ReadFilters(Params& p) {
    Filters f;
    const double top = kNyquistMargin * kSampleRate;
    // Leaving the key out gives 0, no filter. A 0 written in the file is below the range and is
    // refused.
    f.lowpass = p.Number("lowpass", 0, 20, top);
    f.highpass = p.Number("highpass", 0, 20, top);
    return f;
}

// `circular`: the buffer is a loop, so the filter starts in the state it has
// at the loop's end (settled over the last part of the loop first).
void ApplyFilter(std::vector<float>& x, FilterMode mode, double hz, bool circular) {
    Svf f;
    // This q is about one over the square root of two, the flattest response, with no peak at the
    // cutoff.
    f.Set(hz, 0.7071);
    if (circular) {
        // A quarter of a second, or the whole loop if it is shorter. The output of this pass is
        // dropped; what counts is the state it leaves in the filter.
        const size_t settle = std::min(x.size(), size_t(kSampleRate / 4));
        for (size_t i = x.size() - settle; i < x.size(); ++i) f.Process(x[i], mode);
    }
    for (float& s : x) s = static_cast<float>(f.Process(s, mode));
}

void ApplyFilters(std::vector<float>& x, const Filters& f, bool circular) {
    // The two run in series, so with both set the band between the cut-offs remains.
    if (f.lowpass > 0) ApplyFilter(x, FilterMode::low, f.lowpass, circular);
    if (f.highpass > 0) ApplyFilter(x, FilterMode::high, f.highpass, circular);
}

// Rounds to the nearest frame; negative times count as 0.
size_t FramesFor(double seconds) { return static_cast<size_t>(std::llround(std::max(0.0, seconds) * kSampleRate)); }

// Adds `frames` samples from `src` into `dst` at `at`, growing `dst` (or
// wrapping round it when it is a loop).
void AddAt(std::vector<float>& dst, size_t at, const float* src, size_t frames, float gain, bool wrap) {
    // A loop keeps its length. With 1000 frames, 30 samples added at 990 fill 990 to 999 and then
    // 0 to 19; a source longer than the loop goes round again and adds to itself.
    if (wrap) {
        const size_t n = dst.size();
        if (n == 0) return;
        size_t k = at % n;
        for (size_t i = 0; i < frames; ++i) {
            dst[k] += gain * src[i];
            if (++k == n) k = 0;
        }
        return;
    }
    // Growing fills the gap before `at` with silence and may move the buffer, so `src` must not
    // point into `dst`.
    if (dst.size() < at + frames) dst.resize(at + frames, 0.0f);
    for (size_t i = 0; i < frames; ++i) dst[at + i] += gain * src[i];
}

// ---- tone -------------------------------------------------------------------

struct Instrument {
    Wave wave = Wave::sine;
    double duty = 0.5;
    double vibratoRate = 5, vibratoDepth = 0;   // Hz, semitones
    Envelope env;
    double volume = 1;
};

Instrument ReadInstrument(Params& p, bool effect, double defaultSustain) {
    Instrument in;
    in.wave = ReadWave(p, "sine");
    // Read for the square wave alone: "duty" with another wave ends up as an unknown parameter.
    if (in.wave == Wave::square) in.duty = p.Number("duty", 0.5, 0.05, 0.95);
    in.vibratoRate = p.Number("vibratoRate", 5, 0, 40);
    in.vibratoDepth = p.Number("vibratoDepth", 0, 0, 12);
    in.env = ReadEnvelope(p, effect, defaultSustain);
    in.volume = p.Number("volume", 1, 0, 4);
    return in;
}

struct Sweep {
    double from = 440, to = 440;
    double time = 0;   // seconds the sweep takes; 0: the whole sound
    bool exponential = true;
};

// One note of `in`, held for `gateTime`, into dst at `at`.
void AddNote(const Instrument& in, const Sweep& sweep, double gateTime, std::vector<float>& dst, size_t at, float gain,
             bool wrap) {
    // The release comes on top of the gate, so the result is longer than the time the note is
    // held.
    const double duration = gateTime + in.env.release;
    const size_t frames = FramesFor(duration);
    const double sweepTime = sweep.time > 0 ? sweep.time : duration;
    const double ratio = sweep.to / sweep.from;
    const size_t n = dst.size();
    if (!wrap && n < at + frames) dst.resize(at + frames, 0.0f);
    Oscillator osc;
    size_t k = wrap ? at % n : at;
    // A factor on the frequency. A depth of 12 semitones swings it between 0.5 and 2.
    double vibrato = 1;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kSampleRate;
        const double level = in.env.At(t, gateTime);
        double hz = sweep.from;
        if (sweep.to != sweep.from) {
            // Stops at 1, so after the sweep time the pitch stays at its end value. From 440 to
            // 1760 Hz, halfway is 880 when exponential (equal intervals in equal times) and 1100
            // when linear.
            const double u = std::min(1.0, t / sweepTime);
            hz = sweep.exponential ? sweep.from * std::pow(ratio, u) : sweep.from + (sweep.to - sweep.from) * u;
        }
        // Vibrato moves slowly: a new factor every 16 samples is plenty.
        if (in.vibratoDepth > 0 && i % 16 == 0)
            vibrato = std::exp2(in.vibratoDepth / 12 * std::sin(2 * kPi * in.vibratoRate * t));
        const double v = osc.Next(in.wave, in.duty, hz * vibrato) * level * in.volume * gain;
        dst[k] += static_cast<float>(v);
        if (++k == n && wrap) k = 0;
    }
}

// Declared here because RenderNested calls it and is called by it in turn, which is how a layer
// can have layers of its own.
std::vector<float> RenderLayered(std::string_view recipe, Params& p);

std::vector<float> RenderTone(Params& p) {
    Sweep sweep;
    sweep.from = p.Frequency("frequency", 440);
    // Defaults to the start frequency, and AddNote then skips the sweep.
    sweep.to = p.Frequency("frequencyEnd", sweep.from);
    sweep.exponential = p.Choice("sweep", "exponential", {"exponential", "linear"}) == "exponential";
    sweep.time = p.Number("sweepTime", 0, 0, kMaxEffectSeconds);
    Instrument in = ReadInstrument(p, true, 0);
    Filters filters = ReadFilters(p);
    // Must come after the last read: it calls Done, which would report a key read later as
    // unknown.
    CheckEffect(p, in.env);
    std::vector<float> out;
    AddNote(in, sweep, in.env.gate(), out, 0, 1.0f, false);
    ApplyFilters(out, filters, false);
    return out;
}

std::vector<float> RenderChord(Params& p) {
    const Json* notes = p.Array("notes", true);
    std::vector<double> hz;
    for (size_t i = 0; i < notes->size(); ++i)
        hz.push_back(p.FrequencyOf((*notes)[i], "notes[" + std::to_string(i) + "]"));
    const double arpeggio = p.Number("arpeggio", 0, 0, 2);
    Instrument in = ReadInstrument(p, true, 0);
    Filters filters = ReadFilters(p);
    CheckEffect(p, in.env);
    std::vector<float> out;
    // Each note starts `arpeggio` seconds after the one before: at 0.1 the third begins at 0.2 s,
    // and at 0 they sound together. The notes are added at full level, not divided by their
    // number.
    for (size_t i = 0; i < hz.size(); ++i) {
        Sweep s;
        s.from = s.to = hz[i];
        AddNote(in, s, in.env.gate(), out, FramesFor(arpeggio * double(i)), 1.0f, false);
    }
    ApplyFilters(out, filters, false);
    return out;
}

// ---- noise ------------------------------------------------------------------

// xorshift32: small, and independent of the game's random numbers.
struct Noise {
    uint32_t state;
    // The multiplier is odd, so different seeds lead to different states, and a given seed repeats
    // the same noise.
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {
        // The shifts and xors in Next would turn a zero state into zero for ever.
        if (state == 0) state = 1;
    }
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Uses the upper 24 bits, scaled to [-1, 1): half of the range, 0.5, comes out as 0.
        return double(state >> 8) / double(1u << 24) * 2 - 1;
    }
};

std::vector<float> RenderNoise(Params& p) {
    const std::string filter = p.Choice("filter", "none", {"none", "lowpass", "highpass", "bandpass"});
    Sweep sweep;
    double q = 0.7071;
    if (filter == "none") {
        // Done would refuse these keys as well, since nothing reads them here, but this message
        // gives the reason.
        for (const char* key : {"frequency", "frequencyEnd", "q", "sweep", "sweepTime"})
            if (p.Has(key)) p.Fail(key, "has no effect without a filter");
    } else {
        sweep.from = p.Frequency("frequency", 1000);
        sweep.to = p.Frequency("frequencyEnd", sweep.from);
        sweep.exponential = p.Choice("sweep", "exponential", {"exponential", "linear"}) == "exponential";
        sweep.time = p.Number("sweepTime", 0, 0, kMaxEffectSeconds);
        q = p.Number("q", filter == "bandpass" ? 1.0 : 0.7071, 0.1, 30);
    }
    const int seed = p.Integer("seed", 1, 0, 1 << 30);
    const Envelope env = ReadEnvelope(p, true, 0);
    const double volume = p.Number("volume", 1, 0, 4);
    CheckEffect(p, env);

    // Low also stands for no filter; the loop then never calls the filter, so the mode does not
    // matter.
    const FilterMode mode = filter == "highpass" ? FilterMode::high
                            : filter == "bandpass" ? FilterMode::band
                                                   : FilterMode::low;
    const double duration = env.duration();
    const double sweepTime = sweep.time > 0 ? sweep.time : duration;
    std::vector<float> out(FramesFor(duration));
    Noise noise(static_cast<uint32_t>(seed));
    Svf svf;
    // Without a sweep these coefficients last for the whole sound; with one they are worked out
    // again for each sample.
    svf.Set(sweep.from, q);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        double v = noise.Next();
        if (filter != "none") {
            if (sweep.to != sweep.from) {
                const double u = std::min(1.0, t / sweepTime);
                svf.Set(sweep.exponential ? sweep.from * std::pow(sweep.to / sweep.from, u)
                                          : sweep.from + (sweep.to - sweep.from) * u,
                        q);
            }
            v = svf.Process(v, mode);
        }
        // The envelope comes after the filter, so the filter runs on steady noise and its ringing
        // is faded along with the rest.
        out[i] = static_cast<float>(v * env.At(t, env.gate()) * volume);
    }
    return out;
}

// ---- layers -----------------------------------------------------------------

// {"recipe": ..., "params": {...}} as used by layers and drum sounds.
std::vector<float> RenderNested(const Json& j, const std::string& path, const std::string& where, double* delay) {
    Params layer(j, path, where, "a layer");
    const std::string recipe = layer.Choice("recipe", "", {"tone", "noise", "chord"});
    if (recipe.empty()) layer.Fail("recipe", "missing (tone, noise or chord)");
    const Json* params = layer.Find("params");
    if (!params) layer.Fail("params", "missing");
    // Drum sounds pass no pointer, so a "delay" there is not read and Done refuses it.
    if (delay) *delay = layer.Number("delay", 0, 0, kMaxEffectSeconds);
    layer.Done();
    Params inner(*params, path + ".params", where, "a " + recipe);
    return RenderLayered(recipe, inner);
}

std::vector<float> RenderLayered(std::string_view recipe, Params& p) {
    // Anything other than tone or noise is rendered as a chord, so callers must check the name
    // first; Render and RenderNested both do.
    std::vector<float> out = recipe == "tone" ? RenderTone(p) : recipe == "noise" ? RenderNoise(p) : RenderChord(p);
    if (const Json* layers = p.Array("layers", false)) {
        for (size_t i = 0; i < layers->size(); ++i) {
            double delay = 0;
            std::vector<float> l =
                RenderNested((*layers)[i], p.Path("layers[" + std::to_string(i) + "]"), p.where(), &delay);
            // A layer that ends after the main sound makes the result longer.
            AddAt(out, FramesFor(delay), l.data(), l.size(), 1.0f, false);
        }
    }
    p.Done();
    // Measured on the finished mix, and at each level of nesting: a 15 s layer delayed by 10 s
    // makes 25 s and fails, though both values are within the limit.
    if (double(out.size()) / kSampleRate > kMaxEffectSeconds)
        p.Fail("", "lasts " + Num(double(out.size()) / kSampleRate) + " s, longer than an effect may (" +
                       Num(kMaxEffectSeconds) + " s)");
    return out;
}

// ---- music ------------------------------------------------------------------

// One note (or drum hit) on a track's step grid.
struct Event {
    // Counted from the start of the pattern, not of the loop; RenderMusic adds the offset of each
    // repeat.
    size_t step = 0;
    size_t length = 1;           // steps
    std::vector<double> hz;      // empty for a drum hit
    float gain = 1;
};

// Steps are tokens separated by spaces: a note ("A4", a chord "D4+F#4+A4"),
// "-" holding the note before, "." a rest; drum tracks use "x" (hit) and
// "o" (soft hit). "|" marks a bar and is checked against the bar length;
// a pattern given as a list of texts has a "|" between the texts.
std::vector<Event> ParsePattern(const std::string& text, bool hits, size_t stepsPerBar, const Params& track,
                                const char* key, size_t* steps) {
    // For example, "A4 - . C5" gives an event at step 0 with length 2, another at step 3 with
    // length 1, and 4 steps in all.
    std::vector<Event> events;
    std::istringstream in(text);
    std::string tok;
    size_t step = 0, barStart = 0, bar = 1;
    bool bars = false;
    bool sounding = false;   // the last event is a note still held by "-"
    // Steps are counted from 0 inside and from 1 in messages.
    auto where = [&](size_t s) { return "step " + std::to_string(s + 1) + ": "; };
    auto checkBar = [&] {
        if (step - barStart != stepsPerBar)
            track.Fail(key, "bar " + std::to_string(bar) + " has " + std::to_string(step - barStart) + " steps, expected " +
                                std::to_string(stepsPerBar));
        barStart = step;
        ++bar;
    };
    while (in >> tok) {
        // A bar mark takes no step and leaves `sounding` as it is, so "-" can hold a note across
        // the bar.
        if (tok == "|") {
            bars = true;
            checkBar();
            continue;
        }
        if (tok == ".") {
            sounding = false;
        } else if (tok == "-") {
            // `sounding` is set just after an event has been added, so there is an event to
            // lengthen once this test has passed.
            if (hits || !sounding) track.Fail(key, where(step) + "\"-\" holds a note, but no note is sounding");
            ++events.back().length;
        } else if (hits) {
            if (tok != "x" && tok != "o")
                track.Fail(key, where(step) + "\"" + tok + "\" is not a hit (use x, o for a soft hit, . for a rest)");
            events.push_back({step, 1, {}, tok == "x" ? 1.0f : 0.5f});
        } else {
            Event e{step, 1, {}, 1.0f};
            size_t start = 0;
            // The equal sign lets a trailing plus, as in "A4+", produce an empty name, which
            // NoteFrequency refuses, instead of passing unnoticed.
            while (start <= tok.size()) {
                size_t plus = tok.find('+', start);
                std::string name = tok.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
                double hz = 0;
                if (!NoteFrequency(name, &hz))
                    track.Fail(key, where(step) + "\"" + name +
                                        "\" is not a note (use names like C4, F#5, Bb3; - holds, . rests)");
                e.hz.push_back(hz);
                if (plus == std::string::npos) break;
                start = plus + 1;
            }
            events.push_back(std::move(e));
            sounding = true;
        }
        ++step;
    }
    // Checks the last bar when no mark closes it. A pattern without any marks is not checked
    // against the bar length.
    if (bars && step != barStart) checkBar();
    // The caller divides by the number of steps, so it must not be 0.
    if (step == 0) track.Fail(key, "the pattern is empty");
    *steps = step;
    return events;
}

Pcm RenderMusic(Params& p) {
    const double bpm = p.Number("bpm", 120, 30, 300);
    const int beatsPerBar = p.Integer("beatsPerBar", 4, 1, 16);
    const int bars = p.Integer("bars", 4, 1, 256);
    const int stepsPerBeat = p.Integer("stepsPerBeat", 4, 1, 16);
    const double volume = p.Number("volume", 1, 0, 4);
    const Json* tracks = p.Array("tracks", true);
    p.Done();

    const double beats = double(bars) * beatsPerBar;
    // With the defaults, 4 bars of 4 beats at 120 bpm last 16 * 60 / 120 = 8 s. The shortest loop
    // allowed, one beat at 300 bpm, lasts 0.2 s, so the divisions by the loop length below have
    // frames to work with.
    const double seconds = beats * 60 / bpm;
    if (seconds > kMaxMusicSeconds)
        p.Fail("bars", "the loop lasts " + Num(seconds) + " s, longer than music may (" + Num(kMaxMusicSeconds) + " s)");
    const size_t loopFrames = FramesFor(seconds);

    Pcm pcm;
    pcm.channels = 2;
    pcm.samples.assign(loopFrames * 2, 0.0f);
    // One mono buffer serves all the tracks in turn; it is cleared before each and then added to
    // the stereo result.
    std::vector<float> track(loopFrames);
    for (size_t ti = 0; ti < tracks->size(); ++ti) {
        Params t((*tracks)[ti], p.Path("tracks[" + std::to_string(ti) + "]"), p.where(), "a music track");
        t.Text("name", "");   // only for people reading the file
        const double trackVolume = t.Number("volume", 1, 0, 4);
        const double pan = t.Number("pan", 0, -1, 1);
        // A track can have a finer or coarser grid than the rest, for example 3 steps per beat for
        // triplets.
        const int steps = t.Integer("stepsPerBeat", stepsPerBeat, 1, 16);
        const Filters filters = ReadFilters(t);
        const double echo = t.Number("echo", 0, 0, 2);
        const double echoFeedback = t.Number("echoFeedback", 0.35, 0, 0.9);
        const double echoMix = t.Number("echoMix", 0.3, 0, 1);
        const bool hits = t.Has("hits");
        // The two are equal when both or neither are given. Past this test the chosen key exists,
        // so the pointer from Find is not null.
        if (hits == t.Has("notes")) t.Fail("", "give a track either \"notes\" or \"hits\"");
        const char* key = hits ? "hits" : "notes";
        // One text, or a list of texts each holding whole bars.
        const Json* patternJson = t.Find(key);
        std::string pattern;
        if (patternJson->is_string()) {
            pattern = patternJson->get<std::string>();
        } else if (patternJson->is_array() && !patternJson->empty()) {
            for (const Json& line : *patternJson) {
                if (!line.is_string()) t.Fail(key, "expected texts of steps, got " + Describe(line));
                // The mark put between the texts makes ParsePattern check that each text ends on a
                // full bar.
                pattern += (pattern.empty() ? "" : " | ") + line.get<std::string>();
            }
        } else {
            t.Fail(key, "expected a text of steps or a list of them, got " + Describe(*patternJson));
        }

        Instrument in;
        double gate = 1;
        std::vector<float> hit;
        if (hits) {
            const Json* sound = t.Find("sound");
            if (!sound) t.Fail("sound", "missing (a drum track needs the sound of one hit)");
            // Rendered once and reused for all the hits of the track, with the event's gain
            // setting soft ones apart.
            hit = RenderNested(*sound, t.Path("sound"), p.where(), nullptr);
        } else {
            in = ReadInstrument(t, false, 0.7);
            // The part of a note's written length for which it is held; the release follows after
            // that.
            gate = t.Number("gate", 0.9, 0.05, 1);
        }
        size_t patternSteps = 0;
        const std::vector<Event> events =
            ParsePattern(pattern, hits, size_t(steps) * beatsPerBar, t, key, &patternSteps);
        t.Done();
        // Four bars of 4 beats with 4 steps make 64 steps: a pattern of 32 plays twice, and one of
        // 24 is refused because the loop would cut it off.
        const size_t loopSteps = size_t(bars) * beatsPerBar * steps;
        if (loopSteps % patternSteps != 0)
            t.Fail(key, "the pattern has " + std::to_string(patternSteps) + " steps; the loop's " +
                            std::to_string(loopSteps) + " steps are not a whole number of repeats");

        std::fill(track.begin(), track.end(), 0.0f);
        // Pitch and length are enough as a key, because the instrument, gate and tempo do not
        // change within a track.
        std::map<std::pair<double, size_t>, std::vector<float>> notes;
        // Kept as a fraction. Each start is rounded from the full step count, so rounding errors
        // do not add up along the loop.
        const double framesPerStep = double(kSampleRate) * 60 / (bpm * steps);
        for (size_t repeat = 0; repeat < loopSteps / patternSteps; ++repeat) {
            for (const Event& e : events) {
                const size_t at = size_t(std::llround(double(repeat * patternSteps + e.step) * framesPerStep)) % loopFrames;
                if (hits) {
                    AddAt(track, at, hit.data(), hit.size(), e.gain, true);
                    continue;
                }
                // Two steps of 0.125 s (120 bpm, 4 steps per beat) with a gate of 0.9 are held for
                // 0.225 s.
                const double held = double(e.length) * framesPerStep / kSampleRate * gate;
                for (double hz : e.hz) {
                    // Patterns repeat the same notes over and over: render
                    // each pitch and length once.
                    std::vector<float>& note = notes[{hz, e.length}];
                    if (note.empty()) {
                        Sweep s;
                        s.from = s.to = hz;
                        AddNote(in, s, held, note, 0, 1.0f, false);
                    }
                    // A tail that runs past the end of the loop lands on its beginning, so the
                    // repeat sounds continuous.
                    AddAt(track, at, note.data(), note.size(), e.gain, true);
                }
            }
        }
        ApplyFilters(track, filters, true);
        if (echo > 0) {
            // A feedback echo round the loop; two rounds bring the start in
            // line with the echoes of the end.
            const size_t d = std::max<size_t>(1, FramesFor(echo)) % loopFrames;
            std::vector<float> wet(loopFrames, 0.0f);
            for (int round = 0; round < 2; ++round)
                for (size_t i = 0; i < loopFrames; ++i) {
                    // One delay earlier, going round the loop: with 1000 frames and a delay of
                    // 300, frame 100 takes its echo from frame 800.
                    const size_t j = i >= d ? i - d : i + loopFrames - d;
                    // Reads values written earlier in the same pass, which is what makes an echo
                    // repeat. In the first round the frames before `d` still find silence at the
                    // end; the second finds the echoes there.
                    wet[i] = static_cast<float>(track[j] + echoFeedback * wet[j]);
                }
            for (size_t i = 0; i < loopFrames; ++i) track[i] += static_cast<float>(echoMix * wet[i]);
        }
        // Equal-power pan.
        const double angle = (pan + 1) * kPi / 4;
        // The squares of the two gains add up to the same power at any pan. At 0 the angle is 45
        // degrees and both sides get about 0.707; at -1 the left gets everything.
        const float left = static_cast<float>(std::cos(angle) * trackVolume * volume);
        const float right = static_cast<float>(std::sin(angle) * trackVolume * volume);
        for (size_t i = 0; i < loopFrames; ++i) {
            pcm.samples[2 * i] += left * track[i];
            pcm.samples[2 * i + 1] += right * track[i];
        }
    }
    return pcm;
}

}  // namespace

bool NoteFrequency(std::string_view name, double* hz) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G from C
    // A letter, an optional # or b, and one digit. `hz` is written only on success.
    if (name.size() < 2 || name.size() > 3) return false;
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return false;
    int semitone = kSemitone[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // Exactly one character may be left, and it must be a digit, so "A10" is refused.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return false;
    const int octave = name[i] - '0';
    // Note numbers count semitones, with A4 at (4 + 1) * 12 + 9 = 69, which gives 440 Hz. Bb3 is
    // 48 + 11 - 1 = 58, and Cb4 comes out the same as B3.
    const int midi = (octave + 1) * 12 + semitone;
    *hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

Pcm Render(std::string_view recipe, const Json& params, const std::string& where) {
    if (recipe == "music") {
        Params p(params, "AudioClip.params", where, "music");
        return RenderMusic(p);
    }
    // Checked before any parameter is read, so a wrong recipe name is reported first, and
    // RenderLayered gets a name it knows.
    if (recipe != "tone" && recipe != "noise" && recipe != "chord")
        throw ContentError(where + ": AudioClip.recipe: " +
                           (recipe.empty() ? std::string("missing") : "unknown recipe \"" + std::string(recipe) + "\"") +
                           " (known: tone, noise, chord, music)");
    Params p(params, "AudioClip.params", where, "a " + std::string(recipe));
    Pcm pcm;
    pcm.samples = RenderLayered(recipe, p);
    return pcm;
}

}  // namespace eng::synth
