#pragma once
// The automation script: one command a line, run between frames once the
// start-up loader has laid the track (the first interactive frame).
// Output is one JSON object a line on `out`; errors name the line.
//
// Input commands deliver their events as the window would and run the
// frames that carry them: press, move and release one frame each, tap a
// press frame and a release frame, swipe a press at the centre, 200 pixels
// over three frames and a release, key a down frame and an up frame.
// click presses a UI button by its object path. Pointer positions are
// pixels of --screen, origin top left.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/platform/Input.h"

namespace app {

class App;

class ScriptRunner {
public:
    ScriptRunner(App& app, std::ostream& out, std::ostream& err) : app_(app), out_(out), err_(err) {}
    // Returns the exit status: 0, 2 for a bad line (a screenshot without
    // the window included), 1 when the game failed or the window was closed.
    int Run(std::istream& in);

    // Splits a line into words; "double quoted" words keep their spaces
    // ("" is the empty text). Returns false on an unterminated quote.
    struct Word {
        std::string text;
        bool quoted = false;
    };
    static bool Split(const std::string& line, std::vector<Word>& words);

private:
    // The commands, one row each of name, argument count, usage and
    // handler (Script.cpp); a new command is one row and one handler.
    struct Commands;
    struct Line;

    int Fail(int line, const std::string& message, int status = 2);
    // Queues one pointer event at script pixels (x, y) and runs a frame.
    void Pointer(eng::PointerEvent::Type type, double x, double y);

    bool pressed_ = false;
    double lastX_ = 0, lastY_ = 0;

    App& app_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace app
