/*
 * Collects a piece's obstacles, items and coins into two lists, displays and their substitutes,
 * and puts them back whenever the piece is laid again. GetStart has to fill the lists and record
 * the home positions before Restart is of any use. Restart then either resets everything at once
 * or leaves the work to Update, which does a few objects per frame. Both ways hide the substitutes
 * first and then show the displays.
 */
#include "game/world/TerrainInformation.h"

#include "engine/core/ReflectTable.h"

#include "engine/core/Log.h"
#include "game/state/Modules.h"
#include "game/world/WorldLinks.h"

namespace {
using WorldLinks::CarriesContent;

void AppendChildren(const eng::GameObject* holder, std::vector<eng::Ref<eng::GameObject>>& out) {
    for (int i = 0; i < holder->childCount(); ++i) out.emplace_back(holder->GetChild(i));
}
}  // namespace

// Can be run again, since it empties the lists first, but only while the objects stand at their
// home positions: whatever localPosition holds now is what later resets return to.
void TerrainInformation::GetStart() {
    listDisplays.clear();
    listInsteads.clear();
    listOriginPointDisplays.clear();
    listOriginPointInsteads.clear();

    if (containDisplays) AppendChildren(containDisplays.get(), listDisplays);
    if (containInsteads) AppendChildren(containInsteads.get(), listInsteads);
    if (coinDisplays) {
        // Coins sit one level deeper than obstacles, inside their lines, so the children of each
        // line are added and not the line itself.
        for (int i = 0; i < coinDisplays->childCount(); ++i) AppendChildren(coinDisplays->GetChild(i), listDisplays);
    } else {
        eng::Log::Error("TerrainInformation ", gameObject()->Path(), " (", codeTerrain, "): coinDisplays is not set");
    }
    if (coinInsteads) {
        for (int i = 0; i < coinInsteads->childCount(); ++i) AppendChildren(coinInsteads->GetChild(i), listInsteads);
    } else {
        eng::Log::Error("TerrainInformation ", gameObject()->Path(), " (", codeTerrain, "): coinInsteads is not set");
    }
    for (auto& entry : listObjectChilds) {
        if (!entry) continue;
        // An entry may be an obstacle or item itself or just a holder of them; a holder is
        // replaced by its children.
        if (CarriesContent(entry.get())) listDisplays.push_back(entry);
        else AppendChildren(entry.get(), listDisplays);
    }

    for (auto& o : listDisplays) {
        // Entry i here belongs to entry i of listDisplays, so the two lists must grow and be
        // cleared together.
        listOriginPointDisplays.push_back(o->localPosition);
        if (!CarriesContent(o.get()))
            eng::Log::Error("TerrainInformation ", gameObject()->Path(), " (", codeTerrain, "): display object ",
                            o->Path(), " has neither BarrierController nor ItemInformation");
    }
    for (auto& o : listInsteads) listOriginPointInsteads.push_back(o->localPosition);
}

void TerrainInformation::Restart(bool handleSafe) {
    if (objectTwoSide) objectTwoSide->SetActive(Modules::reducedEffect != 2);

    if (handleSafe) {
        // Rewinding the counters makes a spread reset that was still under way begin again from
        // the first substitute.
        runReset = 0;
        typeReset = 0;
        startReset = true;
        return;
    }
    // All at once: a spread reset still under way would only redo this later.
    startReset = false;
    runReset = 0;
    typeReset = 0;
    for (size_t i = 0; i < listInsteads.size(); ++i) ResetInstead(static_cast<int>(i));
    for (size_t i = 0; i < listDisplays.size(); ++i) ResetDisplay(static_cast<int>(i));
}

void TerrainInformation::ResetInstead(int index) {
    const auto i = static_cast<size_t>(index);
    eng::GameObject* o = listInsteads[i].get();
    // An object may be gone since GetStart; its slot stays, so the indices still match the
    // positions.
    if (!o) return;
    o->localPosition = listOriginPointInsteads[i];
    o->SetActive(false);
}

void TerrainInformation::ResetDisplay(int index) {
    const auto i = static_cast<size_t>(index);
    eng::GameObject* o = listDisplays[i].get();
    if (!o) return;
    o->localPosition = listOriginPointDisplays[i];
    o->SetActive(true);
    // Comes last, so the content starts when its object is already active and back in its home
    // position.
    WorldLinks::StartContent(o);
}

void TerrainInformation::Update() {
    if (!startReset) return;
    const int displays = static_cast<int>(listDisplays.size());
    const int insteads = static_cast<int>(listInsteads.size());
    // With 3 substitutes, 4 displays and 5 steps, the first frame does the 3, the switch and 1
    // display; the second does the other 3 and finishes. A handelPerTime below 1 would never get
    // the reset done.
    for (int step = 0; step < handelPerTime; ++step) {
        if (typeReset == 0) {
            if (runReset >= insteads) {
                // Switching to the displays costs one of the frame's steps.
                typeReset = 1;
                runReset = 0;
                continue;
            }
            ResetInstead(runReset);
            ++runReset;
        } else {
            if (runReset >= displays) {
                startReset = false;
                runReset = 0;
                typeReset = 0;
                return;
            }
            ResetDisplay(runReset);
            ++runReset;
        }
    }
}

void TerrainInformation::Validate(std::vector<std::string>& problems) const {
    // Both coin holders must exist on every piece (they may be empty).
    if (!coinDisplays) problems.push_back("coinDisplays: must be set");
    // Each gap adds its own entry, so both can be reported together; GetStart merely logs a
    // missing holder and carries on.
    if (!coinInsteads) problems.push_back("coinInsteads: must be set");
}

ENG_REFLECT(TerrainInformation,
    ENG_FIELD(codeTerrain), ENG_FIELD(lengthTerrain), ENG_FIELD(listTerrainRan), ENG_FIELD(percentRan),
    ENG_FIELD(supportMenu), ENG_FIELD(objectTwoSide), ENG_FIELD(containDisplays), ENG_FIELD(containInsteads),
    ENG_FIELD(coinDisplays), ENG_FIELD(coinInsteads), ENG_FIELD(listObjectChilds), ENG_STATE(listDisplays),
    ENG_STATE(listInsteads), ENG_STATE(listOriginPointDisplays), ENG_STATE(listOriginPointInsteads),
    ENG_STATE(runReset), ENG_STATE(typeReset), ENG_STATE(startReset), ENG_FIELD(handelPerTime),
    ENG_METHOD(GetStart))
