// The state and kind enumerations shared by every ShopCore and ShopPlanner
// class. All are stored as plain int-sized enumerations so values the host
// invents (tool-check states, change types) survive a round trip unchanged.
#pragma once

// A part's (and a sheet's) place in production. Code that asks for "scheduled
// or later" tests state > KV_PART_WAITING.
enum KV_PART_STATE : int {
    KV_PART_NEW = 1,
    KV_PART_WAITING = 2,
    KV_PART_SCHEDULED = 3,
    KV_PART_INPRODUCTION = 4,
    KV_PART_FINISHED = 5,
};

// A task is started or completed when state >= KV_TASK_STARTED; its real end
// time is valid only when completed.
enum KV_TASK_STATE : int {
    KV_TASK_PLANNED = 0,
    KV_TASK_STARTED = 1,
    KV_TASK_COMPLETED = 2,
};

// The machine kinds; the same numbers name the operation steps of parts.
// Kinds 0, 1 and 2 are sheet operations: they run on nested sheets.
enum KV_MACHINE_TYPE : int {
    KV_MAC_CUTTING = 0,
    KV_MAC_PUNCH = 1,
    KV_MAC_COMBO = 2,
    KV_MAC_PAINTING = 3,
    KV_MAC_DEBURRING = 4,
    KV_MAC_WELDING = 5,
    KV_MAC_ASSEMBLY = 6,
    KV_MAC_BENDING = 7,
    KV_MAC_HARDWARE = 8,
    KV_MAC_OTHER = 9,
};

inline bool KVIsSheetOperation(int kind) { return kind >= KV_MAC_CUTTING && kind <= KV_MAC_COMBO; }

// Stored and returned only; the host gives the values their meaning.
enum KV_CHECKTOOL_STATE : int { KV_CHECKTOOL_NONE = 0 };

// Whether the user interface may move a task; stored only. New tasks get 2.
enum KV_TASK_UI_CHANGE_TYPE : int { KV_TASK_UI_CHANGE_DEFAULT = 2 };

// A machine's operating state; 1 at creation, other values the host's.
enum KV_MAC_OPERA_STATE : int { KV_MAC_OPERA_DEFAULT = 1 };

// How a deburring or other machine computes a part's process time.
enum MAC_CALC_TIME_OPT : int {
    MAC_CALC_BY_SIZE = 0,
    MAC_CALC_BY_QTY = 1,
    MAC_CALC_BY_PIECE = 2,
    MAC_CALC_BY_PERIMETER = 3,
};
