// The records every VexaAPI40Imp of the process works on: the current
// machine, inventories, turrets, setting plan and sheet, the records being
// built and the reading positions of the four lists.
#pragma once

#include "tooling/vexalink/VexaRecords.h"

namespace vexa::detail {

template <class T>
struct ListPosition {
    VexaList<T>* list = nullptr;
    VexaListNode<T>* node = nullptr;
};

class Global_Object {
public:
    Global_Object() = default;
    Global_Object(const Global_Object&) = delete;
    Global_Object& operator=(const Global_Object&) = delete;
    // Frees the sheet (with its lists), the setting plan, the machine, the
    // two inventory lists and the two turrets (with their station lists);
    // the records the lists point to belong to the Release operations.
    virtual ~Global_Object();

    SheetInfo* sheet = nullptr;
    SettingPlanData* settingPlan = nullptr;
    MacInfo* macInfo = nullptr;
    VexaToolList* zqToolInv = nullptr;
    VexaToolList* resToolInv = nullptr;
    VexaTurret* zqTurret = nullptr;
    VexaTurret* resTurret = nullptr;
    SPmPncInfo5* currentPunchInfo = nullptr;
    RepeatPartInfo* currentRepeatPart = nullptr;
    CmpPartInfo* currentCmpPart = nullptr;
    VexaToolInfo* currentToolInfo = nullptr;
    VexaStation* currentStation = nullptr;
    ListPosition<VexaToolInfo*> resToolPos;
    ListPosition<VexaToolInfo*> zqToolPos;
    ListPosition<VexaStation*> resStationPos;
    ListPosition<VexaStation*> zqStationPos;

    // True while the current record was created and not yet attached: no
    // list holds it, so the next Create (or unloading) frees it rather than
    // dropping the last pointer to it.
    bool looseToolInfo = false;
    bool looseStation = false;
    bool loosePunchInfo = false;
    bool looseRepeatPart = false;
    bool looseCmpPart = false;
};

Global_Object& Holder();

}  // namespace vexa::detail
