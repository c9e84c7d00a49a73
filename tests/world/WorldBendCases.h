#pragma once
// Points and where the world bend draws them, worked out by hand (k = 0.001).
// The C++ bend is checked against this table here; the shader's twin in
// content/shaders/bend.glsl can be checked against the same rows.
#include "engine/core/Math.h"
#include "game/world/WorldBend.h"

struct WorldBendCase {
    const char* what;
    BEND_TYPE mode;
    eng::Vec3 bend, bias, pivot;
    eng::Vec3 camera;   // Perspective2D: an unrotated camera standing here
    eng::Vec3 point, expected;
};

// The camera-to-world matrix of an unrotated camera at `at`: view space
// looks down -z, so z is flipped (as eng::Camera does).
inline eng::Mat4 WorldBendCameraToWorld(const eng::Vec3& at) {
    eng::Mat4 m = eng::Mat4::TRS(at, eng::Quat::Identity(), {1, 1, 1});
    eng::Mat4 flip;
    flip.at(2, 2) = -1;
    return m * flip;
}

inline const WorldBendCase kWorldBendCases[] = {
    // ClassicRunner: only what lies ahead of pivot + bias moves.
    {"ahead falls k*Bx*dz^2", BEND_TYPE::ClassicRunner, {-1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {}, {0, 0, 100}, {0, -10, 100}},
    {"behind the pivot stays", BEND_TYPE::ClassicRunner, {-1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {}, {0, 0, -50}, {0, 0, -50}},
    {"sideways offset changes nothing", BEND_TYPE::ClassicRunner, {-1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {}, {50, 2, 100}, {50, -8, 100}},
    {"bias 20: z 20 is still flat", BEND_TYPE::ClassicRunner, {-1, 0, 0}, {20, 0, 0}, {0, 0, 0}, {}, {0, 0, 20}, {0, 0, 20}},
    {"bias 20: z 30 is 0.1 lower", BEND_TYPE::ClassicRunner, {-1, 0, 0}, {20, 0, 0}, {0, 0, 0}, {}, {0, 0, 30}, {0, -0.1f, 30}},
    {"positive bend rises", BEND_TYPE::ClassicRunner, {2, 0, 0}, {0, 0, 0}, {0, 0, 0}, {}, {0, 1, 10}, {0, 1.2f, 10}},
    {"swing: x - k*By*(dz-by)^2", BEND_TYPE::ClassicRunner, {0, 2, 0}, {0, 10, 0}, {0, 0, 0}, {}, {1, 0, 60}, {-4, 0, 60}},
    {"fall and swing with their own bias", BEND_TYPE::ClassicRunner, {-1, 0.5f, 0}, {15, 20, 0}, {0, 0, 0}, {}, {0, 0, 100}, {-3.2f, -7.225f, 100}},
    {"measured from the pivot", BEND_TYPE::ClassicRunner, {-1, 0, 0}, {0, 0, 0}, {7, 3, 40}, {}, {0, 0, 100}, {0, -3.6f, 100}},
    {"behind a moved pivot stays", BEND_TYPE::ClassicRunner, {-1, 0, 0}, {0, 0, 0}, {7, 3, 40}, {}, {0, 0, 30}, {0, 0, 30}},
    {"z bend is not used", BEND_TYPE::ClassicRunner, {0, 0, -5}, {0, 0, 0}, {0, 0, 0}, {}, {30, 0, 30}, {30, 0, 30}},

    // LittlePlanet: symmetric along z and along x, vertical only.
    {"planet ahead", BEND_TYPE::LittlePlanet, {-1, 0, -2}, {10, 0, 5}, {0, 0, 0}, {}, {0, 0, 50}, {0, -1.6f, 50}},
    {"planet behind, same drop", BEND_TYPE::LittlePlanet, {-1, 0, -2}, {10, 0, 5}, {0, 0, 0}, {}, {0, 0, -50}, {0, -1.6f, -50}},
    {"planet to the right", BEND_TYPE::LittlePlanet, {-1, 0, -2}, {10, 0, 5}, {0, 0, 0}, {}, {20, 0, 0}, {20, -0.45f, 0}},
    {"planet to the left, same drop", BEND_TYPE::LittlePlanet, {-1, 0, -2}, {10, 0, 5}, {0, 0, 0}, {}, {-20, 0, 0}, {-20, -0.45f, 0}},
    {"planet both ways add", BEND_TYPE::LittlePlanet, {-1, 0, -2}, {10, 0, 5}, {0, 0, 0}, {}, {20, 1, -50}, {20, -1.05f, -50}},
    {"planet has no swing", BEND_TYPE::LittlePlanet, {0, 3, 0}, {0, 0, 0}, {0, 0, 0}, {}, {0, 0, 50}, {0, 0, 50}},
    {"planet from the pivot", BEND_TYPE::LittlePlanet, {-1, 0, 0}, {0, 0, 0}, {0, 0, 100}, {}, {0, 0, 90}, {0, -0.1f, 90}},

    // Universal: the planet plus the swing, the swing also behind.
    {"universal ahead", BEND_TYPE::Universal, {-1, 2, -2}, {10, 20, 5}, {0, 0, 0}, {}, {0, 0, 50}, {-1.8f, -1.6f, 50}},
    {"universal behind, same", BEND_TYPE::Universal, {-1, 2, -2}, {10, 20, 5}, {0, 0, 0}, {}, {0, 0, -50}, {-1.8f, -1.6f, -50}},
    {"universal sideways", BEND_TYPE::Universal, {-1, 2, -2}, {10, 20, 5}, {0, 0, 0}, {}, {20, 0, 0}, {20, -0.45f, 0}},

    // Perspective2D: depth pushed by the camera-space height beyond bias x.
    // Camera at (0, 10, -20): camera space is (-x, y - 10, -(z + 20)).
    {"2D pushes depth toward the camera", BEND_TYPE::Perspective2D, {-1, -1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 10, -20}, {2, 16, 30}, {2, 16, 29.95f}},
    {"2D within the bias stays", BEND_TYPE::Perspective2D, {-1, -1, 0}, {6, 0, 0}, {0, 0, 0}, {0, 10, -20}, {2, 16, 30}, {2, 16, 30}},
    {"2D below the camera too", BEND_TYPE::Perspective2D, {-1, -1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 10, -20}, {2, 4, 30}, {2, 4, 29.95f}},
    {"2D from the pivot, pivot added back", BEND_TYPE::Perspective2D, {-1, -1, 0}, {1, 0, 0}, {1, 2, 3}, {0, 10, -20}, {2, 16, 30}, {2, 16, 29.982f}},

    // No such mode: the point as it is.
    {"unknown mode", static_cast<BEND_TYPE>(7), {-1, 2, -2}, {0, 0, 0}, {0, 0, 0}, {}, {5, 5, 50}, {5, 5, 50}},
};
